// The program in a real Windows console: its text through the Unicode
// console interface as the characters of code page 437, key presses read
// from the console's input events, and a wait that sleeps until a key comes.
// The test program must run attached to a console (under Wine: started on
// a pseudo-terminal, see in_console.sh); its own output may go elsewhere.
// Each test makes the console the standard streams, clears the screen and
// types into the console by writing input events.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/serving.h"
#include "platform/windows/windows_platform.h"
#include "support/run_process.h"
#include "textio/console.h"

namespace q7r {
namespace {

using q7r::testing::ScratchFolder;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Inheritable, for the program a test starts.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    output_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(output_, &mode)) << "the test program has no console";
    ASSERT_TRUE(GetConsoleMode(input_, &mode)) << "the test program has no console";
    savedOutput_ = GetStdHandle(STD_OUTPUT_HANDLE);
    savedInput_ = GetStdHandle(STD_INPUT_HANDLE);
    savedErrors_ = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, output_);
    SetStdHandle(STD_INPUT_HANDLE, input_);
    SetStdHandle(STD_ERROR_HANDLE, output_);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(output_, &info));
    width_ = info.dwSize.X;
    DWORD done = 0;
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(info.dwSize.X * info.dwSize.Y),
                                COORD{0, 0}, &done);
    SetConsoleCursorPosition(output_, COORD{0, 0});
    FlushConsoleInputBuffer(input_);
  }
  void TearDown() override {
    SetStdHandle(STD_OUTPUT_HANDLE, savedOutput_);
    SetStdHandle(STD_INPUT_HANDLE, savedInput_);
    SetStdHandle(STD_ERROR_HANDLE, savedErrors_);
    if (input_ != INVALID_HANDLE_VALUE) {
      FlushConsoleInputBuffer(input_);
      CloseHandle(input_);
    }
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
  }

  // The characters of a screen row, without the blanks at its end.
  std::wstring Row(SHORT row) const {
    std::wstring text(static_cast<std::size_t>(width_), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output_, text.data(), static_cast<DWORD>(width_), COORD{0, row},
                                &read);
    text.resize(read);
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
  }

  void Type(const INPUT_RECORD& record) const {
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(input_, &record, 1, &written));
    ASSERT_EQ(written, 1U);
  }

  DWORD PendingEvents() const {
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(input_, &count);
    return count;
  }

  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE savedOutput_ = nullptr;
  HANDLE savedInput_ = nullptr;
  HANDLE savedErrors_ = nullptr;
  SHORT width_ = 80;
};

INPUT_RECORD Key(WORD virtualKey, wchar_t character, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  return record;
}

INPUT_RECORD Focus() {
  INPUT_RECORD record{};
  record.EventType = FOCUS_EVENT;
  record.Event.FocusEvent.bSetFocus = TRUE;
  return record;
}

INPUT_RECORD MouseMove() {
  INPUT_RECORD record{};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
  return record;
}

// The time the calling thread has spent on the processor.
std::chrono::microseconds ThreadProcessorTime() {
  FILETIME created{}, ended{}, kernel{}, user{};
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return std::chrono::microseconds((ticks(kernel) + ticks(user)) / 10);
}

TEST_F(ConsoleTest, TextShowsTheCharactersOfCodePage437) {
  // The upper half of code page 437 as the console layer hands it on, 32
  // characters a line, against the system's own table of the code page.
  WindowsPlatform platform;
  for (int line = 0; line < 4; ++line) {
    std::string text;
    for (int i = 0; i < 32; ++i)
      text += Cp437ToUtf8(static_cast<unsigned char>(0x80 + 32 * line + i));
    platform.WriteConsoleText(text + "\n");
  }
  for (int line = 0; line < 4; ++line) {
    char bytes[32];
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<char>(0x80 + 32 * line + i);
    wchar_t expected[32];
    ASSERT_EQ(MultiByteToWideChar(437, 0, bytes, 32, expected, 32), 32);
    std::wstring row(expected, 32);
    while (!row.empty() && (row.back() == L' ' || row.back() == 0xA0)) row.pop_back();
    std::wstring shown = Row(static_cast<SHORT>(line));
    while (!shown.empty() && shown.back() == 0xA0) shown.pop_back();
    EXPECT_EQ(shown, row) << "line " << line;
  }
  // A line end starts the next line at its first column.
  platform.WriteConsoleText(
      "Ger\xC3\xA4usch\nStra\xC3\x9F"
      "e\n");
  EXPECT_EQ(Row(4), L"Ger\u00e4usch");
  EXPECT_EQ(Row(5), L"Stra\u00dfe");
}

TEST_F(ConsoleTest, WaitForKeyTakesOnlyAKeyPressedDuringIt) {
  // The release of the Enter that started the program, a modifier alone,
  // focus and mouse events are no key press; a wait that polled would show
  // as processor time of the waiting thread.
  WindowsPlatform platform;
  // Typed before the wait: discarded when it starts.
  Type(Key('A', L'a', true));
  platform.WriteConsoleText("TEILN_02.dat");
  std::thread typist([this] {
    Sleep(300);
    Type(Key(VK_RETURN, L'\r', false));
    Type(Key(VK_SHIFT, 0, true));
    Type(Focus());
    Type(MouseMove());
    Sleep(300);
    Type(Key('J', L'j', true));
  });
  const auto start = std::chrono::steady_clock::now();
  const auto processorBefore = ThreadProcessorTime();
  platform.WaitForKey("q7r: TEILN_02.dat endet zu fr\xC3\xBCh; eine Taste setzt es fort");
  const auto waited = std::chrono::steady_clock::now() - start;
  const auto processor = ThreadProcessorTime() - processorBefore;
  typist.join();
  EXPECT_GE(waited, std::chrono::milliseconds(550));
  EXPECT_LT(processor, std::chrono::milliseconds(100));
  // The key that ended the wait is taken.
  EXPECT_EQ(PendingEvents(), 0U);
  // The hint stands on a line of its own below the file name.
  EXPECT_EQ(Row(0), L"TEILN_02.dat");
  EXPECT_EQ(Row(1), L"q7r: TEILN_02.dat endet zu fr\u00fch; eine Taste setzt es fort");
}

TEST_F(ConsoleTest, ProgramWaitsInTheConsoleForAKey) {
  // Participant 1's file ends in its flight block, where the reader waits
  // for a key; the program shares this console and waits until one comes.
  ScratchFolder folder;
  const auto example = [](const std::string& name) {
    std::ifstream in(std::string(Q7R_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  };
  folder.Write("koeff.dat", example("koeff.dat"));
  const std::string participant = example("TEILN_01.dat");
  std::size_t end = 0;
  for (int line = 0; line < 25; ++line) end = participant.find("\r\n", end) + 2;
  folder.Write("TEILN_01.dat", participant.substr(0, end));

  std::wstring commandLine = L"\"" + Utf8ToWide(Q7R_BINARY) + L"\" g 3";
  const std::wstring directory = Utf8ToWide(folder.path());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_;
  startup.hStdOutput = output_;
  startup.hStdError = output_;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             directory.c_str(), &startup, &process));
  CloseHandle(process.hThread);
  // The file name is on the screen and the hint below it once the program
  // waits (however slowly it starts).
  const std::wstring hint =
      L"q7r: TEILN_01.dat endet zu fr\u00fch; das Programm wartet, eine Taste setzt es fort";
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Row(3) != hint && WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT &&
         std::chrono::steady_clock::now() < limit) {
  }
  EXPECT_EQ(Row(2).rfind(L"TEILN_01.dat", 0), 0U) << "row 2";
  EXPECT_EQ(Row(3), hint);
  // A key that comes up, or a modifier, does not end the wait.
  Type(Key(VK_RETURN, L'\r', false));
  Type(Key(VK_CONTROL, 0, true));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 1000), static_cast<DWORD>(WAIT_TIMEOUT));
  Type(Key('J', L'j', true));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0U);
  if (exitCode == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
}

#ifdef Q7R_WEB_BINARY
// The desk that cannot start says why; alone on its console (started by a
// double-click, the window closes with it) it waits for a key before it
// ends, on one shared with the program that started it (cmd) it ends at
// once. The console becomes the desk's alone when this program leaves it
// while the desk starts, and comes back to it to type the key.
TEST_F(ConsoleTest, TheDeskThatCannotStartHoldsOnlyAWindowOfItsOwn) {
  EXPECT_TRUE(ConsoleClosesWithProgram()) << "the test program is alone on its console";
  ScratchFolder folder;
  std::wstring commandLine = L"\"" + Utf8ToWide(Q7R_WEB_BINARY) + L"\" --no-browser \"" +
                             Utf8ToWide(folder.path()) + L"/fehlt\"";
  for (const bool alone : {false, true}) {
    SCOPED_TRACE(alone ? "the desk alone on the console" : "the console shared");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input_;
    startup.hStdOutput = output_;
    startup.hStdError = output_;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                               CREATE_SUSPENDED, nullptr, nullptr, &startup, &process));
    if (alone) FreeConsole();
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    const DWORD waited = WaitForSingleObject(process.hProcess, alone ? 3000 : 30000);
    if (alone) {
      const bool back = AttachConsole(process.dwProcessId) != 0;
      EXPECT_EQ(waited, static_cast<DWORD>(WAIT_TIMEOUT)) << "the window would close at once";
      ASSERT_TRUE(back || waited != WAIT_TIMEOUT) << "cannot come back to the console";
      if (waited == WAIT_TIMEOUT) Type(Key('J', L'j', true));
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 1U);
    if (exitCode == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    EXPECT_NE(Row(0).find(L"q7r-web: der Ordner"), std::wstring::npos) << Row(0);
  }
}
#endif

}  // namespace
}  // namespace q7r
