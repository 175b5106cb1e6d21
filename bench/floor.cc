// The I/O floor of one evaluation run: the system calls that a run cannot do
// without, in the order a run does them, and no other work. It reads the
// clock, reads koeff.dat once, reads every participant file and the info file
// once per participant, creates each score sheet and the two lists and writes
// each in one block of the size the real run wrote, and writes the console
// lines with one call per line, as the console must show each line when it
// ends.
//
//   q7r_floor CONSOLE SHEETS RESULTS START
//     CONSOLE  byte counts of the console lines, comma-separated, in order:
//              the two banner lines, one per participant, the two
//              confirmations
//     SHEETS   byte counts of TEILN_01.out, TEILN_02.out, ..., comma-separated
//     RESULTS  byte count of Ergebnis.txt
//     START    byte count of TN_Liste.txt
//
//   q7r_floor --read FILE
//     reads FILE to its end in blocks of 64 KiB, the block size of the
//     program's reader, and prints the number of bytes read.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

std::vector<std::size_t> ParseSizes(const char* text) {
  std::vector<std::size_t> sizes;
  const std::string list(text);
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::size_t end = comma == std::string::npos ? list.size() : comma;
    sizes.push_back(std::stoul(list.substr(start, end - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return sizes;
}

[[noreturn]] void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

// Reads the whole file. A short read of a regular file means its end, so a
// file smaller than one block takes a single read, as in the program.
std::size_t ReadWhole(const char* name, char* buffer) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(name);
  std::size_t total = 0;
  for (;;) {
    const ssize_t count = read(fd, buffer, kBlockSize);
    if (count < 0) Fail(name);
    total += static_cast<std::size_t>(count);
    if (static_cast<std::size_t>(count) < kBlockSize) break;
  }
  close(fd);
  return total;
}

void WriteAll(int fd, const char* data, std::size_t size, const char* what) {
  while (size > 0) {
    const ssize_t count = write(fd, data, size);
    if (count <= 0) Fail(what);
    data += count;
    size -= static_cast<std::size_t>(count);
  }
}

void WriteWhole(const char* name, const std::string& content, std::size_t size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail(name);
  WriteAll(fd, content.data(), size, name);
  close(fd);
}

int ReadOnly(const char* name) {
  std::vector<char> buffer(kBlockSize);
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(name);
  std::size_t total = 0;
  for (;;) {
    const ssize_t count = read(fd, buffer.data(), kBlockSize);
    if (count < 0) Fail(name);
    if (count == 0) break;
    total += static_cast<std::size_t>(count);
  }
  close(fd);
  std::printf("%zu\n", total);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read") return ReadOnly(argv[2]);
  if (argc != 5) {
    std::fprintf(stderr, "usage: q7r_floor CONSOLE SHEETS RESULTS START\n");
    return 2;
  }
  const std::vector<std::size_t> console = ParseSizes(argv[1]);
  const std::vector<std::size_t> sheets = ParseSizes(argv[2]);
  const std::size_t results = std::stoul(argv[3]);
  const std::size_t start = std::stoul(argv[4]);
  if (console.size() != sheets.size() + 4) {
    std::fprintf(stderr, "q7r_floor: %zu console lines for %zu participants\n", console.size(),
                 sheets.size());
    return 2;
  }
  std::size_t largest = std::max(results, start);
  for (const std::size_t size : sheets) largest = std::max(largest, size);
  for (const std::size_t size : console) largest = std::max(largest, size);
  const std::string content(largest, ' ');
  std::vector<char> buffer(kBlockSize);

  // The run clock, read once at the start.
  const std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);

  std::size_t line = 0;
  auto showLine = [&] {
    WriteAll(STDOUT_FILENO, content.data(), console[line], "console");
    ++line;
  };
  showLine();
  showLine();
  ReadWhole("koeff.dat", buffer.data());
  char name[32];
  for (std::size_t n = 1; n <= sheets.size(); ++n) {
    std::snprintf(name, sizeof name, "TEILN_%02zu.dat", n);
    ReadWhole(name, buffer.data());
    showLine();
    ReadWhole("q7r_info.txt", buffer.data());
    std::snprintf(name, sizeof name, "TEILN_%02zu.out", n);
    WriteWhole(name, content, sheets[n - 1]);
  }
  WriteWhole("Ergebnis.txt", content, results);
  showLine();
  WriteWhole("TN_Liste.txt", content, start);
  showLine();
  return 0;
}
