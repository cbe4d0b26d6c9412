// Waits for a message box of the given title on the Wine desktop and prints its text, so that a
// test can check what the box says before answering it.
// usage: message-box-text <title> [seconds]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

std::wstring wide(const char* text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, converted.data(), units);
    converted.resize(static_cast<std::size_t>(units > 0 ? units - 1 : 0));
    return converted;
}

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The texts of the box's static controls (the icon's is empty), one after another.
BOOL CALLBACK collect_static_text(HWND child, LPARAM found) {
    wchar_t kind[32] = {};
    GetClassNameW(child, kind, 32);
    const std::wstring text = text_of(child);
    if (lstrcmpiW(kind, L"Static") == 0 && !text.empty()) {
        auto& texts = *reinterpret_cast<std::wstring*>(found);
        texts += (texts.empty() ? L"" : L"\n") + text;
    }
    return TRUE;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: message-box-text <title> [seconds]\n");
        return 2;
    }
    const std::wstring title = wide(argv[1]);
    const int seconds = argc == 3 ? std::atoi(argv[2]) : 30;
    for (int tenths = 0; tenths < seconds * 10; ++tenths) {
        // "#32770" is the window class of every dialog box.
        const HWND box = FindWindowW(L"#32770", title.c_str());
        if (box != nullptr && IsWindowVisible(box)) {
            std::wstring texts;
            EnumChildWindows(box, collect_static_text, reinterpret_cast<LPARAM>(&texts));
            std::printf("%s\n", utf8(texts).c_str());
            return 0;
        }
        Sleep(100);
    }
    std::fprintf(stderr, "message-box-text: no message box titled '%s' within %d s\n", argv[1],
                 seconds);
    return 1;
}
