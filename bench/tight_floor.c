/* The tight floor of one evaluation run: the same file and console work as
 * bench/floor.cc, done by a static C program with nothing else in it. It
 * reads its plan with one read, reads every input with a 64 KiB buffer,
 * creates the reports and writes each in one block of the size the real
 * run wrote, and writes each console line with one call, as the console
 * must show each line when it ends.
 *
 *   q7r_tight_floor PLAN
 *     PLAN  a file of four lines: the byte counts of the console lines
 *           (comma-separated, in order: the two banner lines, one per
 *           participant, the two confirmations), of TEILN_01.out,
 *           TEILN_02.out, ... (comma-separated), of Ergebnis.txt and of
 *           TN_Liste.txt.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kBlockSize = 64 * 1024, kMaxCounts = 256 };

static char block[kBlockSize];
static char blanks[kBlockSize];
static char plan[16 * 1024];

static void Fail(const char* what) {
  perror(what);
  exit(1);
}

/* Reads a line of comma-separated counts from *text; gives how many. */
static int Counts(char** text, long* counts) {
  int n = 0;
  char* at = *text;
  while (*at != '\0' && *at != '\n' && n < kMaxCounts) {
    counts[n++] = strtol(at, &at, 10);
    if (*at == ',') ++at;
  }
  if (*at == '\n') ++at;
  *text = at;
  return n;
}

static void ReadWhole(const char* name) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(name);
  for (;;) {
    const ssize_t count = read(fd, block, sizeof block);
    if (count < 0) Fail(name);
    if (count < (ssize_t)sizeof block) break; /* a short read is the end */
  }
  close(fd);
}

static void WriteAll(int fd, long size, const char* what) {
  while (size > 0) {
    const long part = size < kBlockSize ? size : kBlockSize;
    const ssize_t count = write(fd, blanks, (size_t)part);
    if (count <= 0) Fail(what);
    size -= count;
  }
}

static void WriteWhole(const char* name, long size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail(name);
  WriteAll(fd, size, name);
  close(fd);
}

int main(int argc, char** argv) {
  static long console[kMaxCounts];
  static long sheets[kMaxCounts];
  long lists[2];
  if (argc != 2) {
    fprintf(stderr, "usage: q7r_tight_floor PLAN\n");
    return 2;
  }
  const int planFile = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (planFile < 0) Fail(argv[1]);
  const ssize_t planSize = read(planFile, plan, sizeof plan - 1);
  if (planSize <= 0) Fail(argv[1]);
  close(planFile);
  char* text = plan;
  const int lines = Counts(&text, console);
  const int participants = Counts(&text, sheets);
  lists[0] = strtol(text, &text, 10);
  lists[1] = strtol(text, &text, 10);
  if (lines != participants + 4) {
    fprintf(stderr, "q7r_tight_floor: %d console lines for %d participants\n", lines,
            participants);
    return 2;
  }
  memset(blanks, ' ', sizeof blanks);

  /* The run clock, read once at the start. */
  const time_t now = time(NULL);
  struct tm local;
  localtime_r(&now, &local);

  int line = 0;
  WriteAll(STDOUT_FILENO, console[line++], "console");
  WriteAll(STDOUT_FILENO, console[line++], "console");
  ReadWhole("koeff.dat");
  char name[32];
  for (int n = 1; n <= participants; ++n) {
    snprintf(name, sizeof name, "TEILN_%02d.dat", n);
    ReadWhole(name);
    WriteAll(STDOUT_FILENO, console[line++], "console");
    ReadWhole("q7r_info.txt");
    snprintf(name, sizeof name, "TEILN_%02d.out", n);
    WriteWhole(name, sheets[n - 1]);
  }
  WriteWhole("Ergebnis.txt", lists[0]);
  WriteAll(STDOUT_FILENO, console[line++], "console");
  WriteWhole("TN_Liste.txt", lists[1]);
  WriteAll(STDOUT_FILENO, console[line++], "console");
  return 0;
}
