// C++ side of the dialog host's scripts for the tests: lambdas kept alive by
// one object per test, handed to the host as plain scripts, and small
// readers of the host's wide-text answers.
#pragma once
#include <deque>
#include <functional>
#include <string>

#include "platform/nt/ui_host.h"

struct UiScripts {
    std::deque<std::function<void(HWND)>> fns;

    static void Run(HWND hwnd, void* ctx) { (*(std::function<void(HWND)>*)ctx)(hwnd); }

    // The next modal dialog of the template runs f.
    void OnDialog(WORD templateId, std::function<void(HWND)> f)
    {
        fns.push_back(std::move(f));
        KvUiOnDialog(templateId, Run, &fns.back());
    }
    // The next sheet of the thread runs f.
    void OnSheet(std::function<void(HWND)> f)
    {
        fns.push_back(std::move(f));
        KvUiOnNextSheet(Run, &fns.back());
    }
};

inline std::u16string UiText(HWND hwnd, WORD id)
{
    WCHAR buf[KV_UI_MAX_TEXT + 1];
    LONG n = KvUiText(hwnd, id, buf, KV_UI_MAX_TEXT + 1);
    return n < 0 ? u"<none>" : std::u16string(buf);
}

inline std::u16string UiItem(HWND hwnd, WORD id, LONG i)
{
    WCHAR buf[KV_UI_MAX_TEXT + 1];
    LONG n = KvUiItemText(hwnd, id, i, buf, KV_UI_MAX_TEXT + 1);
    return n < 0 ? u"<none>" : std::u16string(buf);
}

inline std::u16string UiTab(HWND sheet, LONG i)
{
    WCHAR buf[KV_UI_MAX_TEXT + 1];
    LONG n = KvUiTabName(sheet, i, buf, KV_UI_MAX_TEXT + 1);
    return n < 0 ? u"<none>" : std::u16string(buf);
}

// Narrow text of a wide string, for failure messages.
inline std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? (char)c : '?';
    return out;
}
