// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tabs of a page control as a screen reader meets them: each a page tab
// that is selectable and says whether it is the page shown (Qt 6.4's own
// tab bar interface reports none as selected). Installed once; applies to the
// tab bar of every QTabWidget.
void InstallPageTabsAccessible();
