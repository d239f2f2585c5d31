// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a page's link may show and carry: the text a status line shows of it,
// and a mail address as it may go to the mail program. Pure string functions.

#include <QString>

// The text with every control character and every character that changes the
// direction of what follows (embeddings, overrides, isolates, marks) written
// as "\uXXXX", so that a name reads as it is stored: 'evil\u202Elmth.sh', not
// 'evilhs.html'.
QString VisibleText(const QString &text);

// A "mailto:" address without the header fields that would attach a file
// ("attach", "attachment", in any case, escaped or not); everything else of it
// stays as it was. Other addresses come back unchanged.
QString MailtoWithoutAttachments(const QString &address);
