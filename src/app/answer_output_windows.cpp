#include <windows.h>

#include <string>

#include "app/answer_output.h"
#include "app/answer_route.h"

namespace app {

namespace {

// A program of the window subsystem gets a standard stream only when its parent hands one on:
// redirected to a file or a pipe, or started by another program with its handles.
bool stream_given(DWORD which) {
    const HANDLE stream = GetStdHandle(which);
    return stream != nullptr && stream != INVALID_HANDLE_VALUE &&
           GetFileType(stream) != FILE_TYPE_UNKNOWN;
}

std::wstring utf16(const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
    return wide;
}

// The console's own wide-character write, so that an argument shows as it was typed.
bool write_to_console(const std::string& text) {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return false;
    }
    // The command prompt does not wait for a window program and has shown its prompt again:
    // the answer starts on a line of its own.
    const std::wstring shown = L"\n" + utf16(text);
    DWORD written = 0;
    const BOOL wrote =
        WriteConsoleW(console, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
    CloseHandle(console);
    return wrote != 0 && written == shown.size();
}

bool show_in_message_box(const CommandLineAnswer& answer, const std::string& text) {
    const std::string body = text.substr(0, text.find_last_not_of('\n') + 1);
    const UINT kind = answer.exit_status == 0 ? MB_ICONINFORMATION : MB_ICONERROR;
    return MessageBoxW(nullptr, utf16(body).c_str(), L"engine-cycle", MB_OK | kind) != 0;
}

}  // namespace

int show_answer(const CommandLineAnswer& answer) {
    const bool refused = answer.exit_status != 0;
    const std::string& text = refused ? answer.standard_error : answer.standard_output;
    const AnswerRoute route =
        choose_answer_route(stream_given(refused ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE),
                            [] { return AttachConsole(ATTACH_PARENT_PROCESS) != 0; });
    switch (route) {
    case AnswerRoute::StandardStream:
        return write_to_standard_streams(answer);
    case AnswerRoute::ParentConsole:
        return write_to_console(text) ? answer.exit_status : 1;
    case AnswerRoute::MessageBox:
        return show_in_message_box(answer, text) ? answer.exit_status : 1;
    }
    return 1;
}

}  // namespace app
