// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <utility>
#include <vector>

// A list that owns the objects it holds: Clear() and destruction free them.
// Pointers handed out by Items() stay valid until Clear() or destruction, however
// the list grows, so views may keep them as their items' data.
template <typename T> class TObjList
{
public:
    TObjList() = default;
    TObjList(const TObjList &) = delete;
    TObjList &operator=(const TObjList &) = delete;
    TObjList(TObjList &&) noexcept = default;
    TObjList &operator=(TObjList &&) noexcept = default;
    ~TObjList() = default;

    T *Add(std::unique_ptr<T> object)
    {
        T *raw = object.get();
        m_items.push_back(std::move(object));
        return raw;
    }
    template <typename... Args> T *Emplace(Args &&...args)
    {
        return Add(std::make_unique<T>(std::forward<Args>(args)...));
    }

    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    T *Items(int i) const { return m_items.at(size_t(i)).get(); }
    void Reserve(int n) { m_items.reserve(size_t(n)); }

    void swap(TObjList &other) noexcept { m_items.swap(other.m_items); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};
