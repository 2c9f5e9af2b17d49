// Test helper: attaches to the console of the running zvtimer.exe and writes
// what its screen holds to a file: 25 rows of characters (UTF-8), then 25
// rows of attributes, two hexadecimal digits a cell. Wine's output to a
// terminal drops some colour changes, so the colours are read back from the
// console itself.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after <windows.h>, which it needs
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

DWORD FindProcess(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

void AppendUtf8(std::string& out, wchar_t c) {
  char buf[8];
  int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, buf, sizeof buf, nullptr, nullptr);
  out.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_console OUTPUT\n");
    return 2;
  }
  DWORD pid = FindProcess(L"zvtimer.exe");
  if (pid == 0) {
    std::fprintf(stderr, "read_console: no zvtimer.exe running\n");
    return 1;
  }
  FreeConsole();
  if (!AttachConsole(pid)) {
    std::fprintf(stderr, "read_console: cannot attach to %lu (%lu)\n", pid, GetLastError());
    return 1;
  }
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) return 1;
  CHAR_INFO cells[25][80];
  SMALL_RECT region{info.srWindow.Left, info.srWindow.Top,
                    static_cast<SHORT>(info.srWindow.Left + 79),
                    static_cast<SHORT>(info.srWindow.Top + 24)};
  if (!ReadConsoleOutputW(out, &cells[0][0], COORD{80, 25}, COORD{0, 0}, &region)) return 1;
  std::string text;
  for (auto& row : cells) {
    for (auto& cell : row) AppendUtf8(text, cell.Char.UnicodeChar);
    text += '\n';
  }
  for (auto& row : cells) {
    for (auto& cell : row) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", cell.Attributes & 0xFF);
      text += hex;
    }
    text += '\n';
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  std::fwrite(text.data(), 1, text.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}
