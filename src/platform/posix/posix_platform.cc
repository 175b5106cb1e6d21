#include "platform/posix/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/failure_reasons.h"
#include "platform/name_case.h"

namespace q7r {

namespace {

// Failure codes of this platform's own refusals to create a report; they
// lie far above the system's error numbers.
constexpr int kNotAnOrdinaryFile = 1001;
constexpr int kLeadsToAnInput = 1002;
constexpr int kDanglingLink = 1003;

int LastError() { return errno != 0 ? errno : EIO; }

// The first name among the listed ones (which ListFolder gives in byte
// order) that matches name without regard to ASCII case; empty when none
// does.
std::string FirstMatchIgnoringCase(const std::vector<std::string>& listed, std::string_view name) {
  const auto found = std::ranges::find_if(listed, [name](const std::string& candidate) {
    return SameNameIgnoringCase(candidate, name);
  });
  return found == listed.end() ? std::string() : *found;
}

// The name with its ASCII letters in lower case: two names are the same
// without regard to case when their folded names are equal.
std::string FoldedName(std::string_view name) {
  std::string folded(name);
  std::ranges::transform(folded, folded.begin(), FoldNameCase);
  return folded;
}

FileHandle HandleOf(int descriptor) { return static_cast<FileHandle>(descriptor); }
int DescriptorOf(FileHandle handle) { return static_cast<int>(handle); }

// Only a regular file can be an input file. A directory, a named pipe or a
// device under an input name counts as a file that cannot be opened: a pipe
// or a device like /dev/zero could keep the run waiting or reading for ever.

// *info is what the check found of the opened file, its identity among it.
int OpenExisting(const std::string& name, FileHandle* handle, struct stat* info) {
  // Non-blocking, so that opening a named pipe does not wait for a writer.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return LastError();
  if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
    close(fd);
    return S_ISDIR(info->st_mode) ? EISDIR : EINVAL;
  }
  *handle = HandleOf(fd);
  return 0;
}

// Writes all of the text to a standard stream. A stream that cannot take
// it at once (a non-blocking pipe that is full) is waited for; one that
// cannot take it at all (a closed pipe, a full disk) loses the rest.
// *done is how many bytes went out; returns 0, or the failure's code.
int WriteAll(int stream, std::string_view text, std::size_t* done) {
  *done = 0;
  while (*done < text.size()) {
    const ssize_t count = write(stream, text.data() + *done, text.size() - *done);
    if (count > 0) {
      *done += static_cast<std::size_t>(count);
      continue;
    }
    if (count == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd drained{stream, POLLOUT, 0};
      const int ready = poll(&drained, 1, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0 && (drained.revents & POLLOUT) != 0) continue;
      if (ready > 0) return EPIPE;  // the reader has gone (POLLERR, POLLHUP)
    }
    return LastError();
  }
  return 0;
}

// Whether both streams lead to the same place: the same terminal, or the
// same pipe or file (as after 2>&1).
bool SameDestination(int a, int b) {
  struct stat first {};
  struct stat second {};
  if (fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  if (S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode)) return first.st_rdev == second.st_rdev;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// ---------------------------------------------------------------------------
// The key wait on a terminal. The terminal is the run's only while a wait
// lasts: single-key mode without echo is set when the wait starts and the
// mode found then is put back when it ends, and only if the terminal still
// has the mode the wait set, so a mode that another program (a pager in the
// same pipeline) set meanwhile is never overwritten. The signals that could
// interrupt the wait are blocked outside the one system call that waits, so
// that their handlers only set flags, and the wait acts on them in order.

volatile std::sig_atomic_t stopAsked = 0;     // Ctrl-Z
volatile std::sig_atomic_t continued = 0;     // continued after a stop
volatile std::sig_atomic_t endingSignal = 0;  // a signal that ends the run

void CatchStop(int /*signal*/) { stopAsked = 1; }
void CatchContinue(int /*signal*/) { continued = 1; }
void CatchEnding(int signal) { endingSignal = signal; }

// Every signal whose default action ends the program and that can arrive
// from outside while a person is waited for (a key, kill, a timer, a
// resource limit). Each of them puts the terminal back before the program
// ends as the signal would have ended it. Signals that only a fault of the
// program itself raises (SIGSEGV and the like) are left alone.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A run in the background of its own terminal can get no key. A terminal
// that is not the controlling one has no background.
bool InBackground() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground != -1 && foreground != getpgrp();
}

class KeyWait {
 public:
  // Blocks the signals the wait acts on and catches those of them that the
  // program did not inherit as ignored: an ignored signal stays ignored.
  KeyWait() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : kEndingSignals) sigaddset(&blocked, signal);
    sigaddset(&blocked, SIGTSTP);
    sigaddset(&blocked, SIGCONT);
    // Putting back the terminal's mode after being sent to the background
    // must not stop the run: a blocked SIGTTOU lets the change through.
    sigaddset(&blocked, SIGTTOU);
    sigprocmask(SIG_BLOCK, &blocked, &outside_);
    stopAsked = 0;
    continued = 0;
    endingSignal = 0;
    for (const int signal : kEndingSignals) Catch(signal, CatchEnding);
    Catch(SIGTSTP, CatchStop);
    Catch(SIGCONT, CatchContinue);
  }
  ~KeyWait() {
    for (auto& [signal, previous] : previous_) sigaction(signal, &previous, nullptr);
    sigprocmask(SIG_SETMASK, &outside_, nullptr);
  }
  KeyWait(const KeyWait&) = delete;
  KeyWait& operator=(const KeyWait&) = delete;

  // Returns when a key was taken, or when no key can come any more.
  void Run(PosixPlatform& platform, std::string_view hint) {
    bool hinted = false;
    for (;;) {
      if (InBackground() || !EnterSingleKeyMode()) return;
      if (!hinted) platform.WriteErrorLine(hint);
      hinted = true;
      const bool key = AwaitKey();
      LeaveSingleKeyMode();
      if (endingSignal != 0) EndAs(endingSignal);
      if (key) return;
      if (stopAsked != 0) Stop();
      // Continued (after our own stop or another one): the loop looks anew
      // whether the run is in the foreground and takes the terminal's mode
      // as it is now.
      stopAsked = 0;
      continued = 0;
    }
  }

 private:
  void Catch(int signal, void (*handler)(int)) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait must see the signal
    if (sigaction(signal, &action, nullptr) == 0) previous_[signal] = previous;
  }

  // Input typed before the wait started is discarded with the change.
  bool EnterSingleKeyMode() {
    if (tcgetattr(STDIN_FILENO, &found_) != 0) return false;
    termios singleKey = found_;
    singleKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    singleKey.c_cc[VMIN] = 1;
    singleKey.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &singleKey) != 0) return false;
    tcflush(STDIN_FILENO, TCIFLUSH);
    // The mode as the terminal took it, to recognise it later.
    if (tcgetattr(STDIN_FILENO, &set_) != 0) set_ = singleKey;
    return true;
  }

  void LeaveSingleKeyMode() {
    termios now{};
    if (tcgetattr(STDIN_FILENO, &now) == 0 && SameMode(now, set_)) {
      tcsetattr(STDIN_FILENO, TCSANOW, &found_);
    }
  }

  // Sleeps until a key comes or a signal arrives; true when a key was
  // taken, or when the terminal can bring none any more (it hung up).
  bool AwaitKey() {
    for (;;) {
      pollfd keyboard{STDIN_FILENO, POLLIN, 0};
      const int ready = ppoll(&keyboard, 1, nullptr, &outside_);
      if (ready < 0) {
        if (errno != EINTR) return true;
        if (endingSignal != 0 || stopAsked != 0 || continued != 0) return false;
        continue;
      }
      if ((keyboard.revents & POLLIN) == 0) return true;
      // One read takes the whole key, also one that sends several bytes.
      char key[64];
      const ssize_t count = read(STDIN_FILENO, key, sizeof key);
      if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      return true;
    }
  }

  // Stops as Ctrl-Z would have stopped the program; returns when continued.
  static void Stop() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &standard, &ours);
    raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    // The SIGCONT that ended the stop is taken here; the loop looks at the
    // terminal anew anyway.
    sigset_t resume;
    sigemptyset(&resume);
    sigaddset(&resume, SIGCONT);
    const timespec now{};
    sigtimedwait(&resume, nullptr, &now);
  }

  // Ends the program as the signal would have, the terminal already put
  // back.
  [[noreturn]] static void EndAs(int signal) {
    std::signal(signal, SIG_DFL);
    raise(signal);
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, signal);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    _exit(128 + signal);
  }

  sigset_t outside_{};
  std::map<int, struct sigaction> previous_;
  termios found_{};
  termios set_{};
};

// Whether standard input and standard output are both the same terminal. A
// wait takes the terminal only then: when standard output goes elsewhere (a
// pipe to a pager, a file), a pager in the same pipeline may take the
// wait's single-key mode for its own and put it back when it quits, leaving
// the shell without echo.
bool WholeTerminal() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
  struct stat input {};
  struct stat output {};
  if (fstat(STDIN_FILENO, &input) != 0 || fstat(STDOUT_FILENO, &output) != 0) return false;
  return input.st_rdev == output.st_rdev;
}

}  // namespace

PosixPlatform::PosixPlatform() {
  // A closed pipe on the console must not end the run: its text is just lost.
  std::signal(SIGPIPE, SIG_IGN);
  // Standard streams that are closed get /dev/null, so that no file of the
  // run is ever handed one of their numbers and then written as the console.
  // One poll that waits for nothing tells all three apart: a closed one is
  // marked POLLNVAL.
  pollfd streams[] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  const bool polled = poll(streams, 3, 0) >= 0;
  for (const pollfd& stream : streams) {
    const bool closed =
        polled ? (stream.revents & POLLNVAL) != 0 : fcntl(stream.fd, F_GETFD) < 0 && errno == EBADF;
    if (closed) {
      const int placeholder = open("/dev/null", stream.fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (placeholder >= 0 && placeholder != stream.fd) close(placeholder);
    }
  }
}

// Naming the inputs starts a run and naming none ends it. What an earlier
// run found goes: the files it read may have been replaced since, and a
// new file may have been given the number of one of them.
void PosixPlatform::SetInputNames(std::vector<std::string> names) {
  inputNames_ = std::move(names);
  foldedInputNames_.clear();
  inputFiles_.clear();
  inputFilesFound_ = false;
  view_.clear();
  viewState_ = inputNames_.empty() ? ViewState::kOutsideARun : ViewState::kToTake;
}

// The listing holds the names of the working directory itself; a name
// with a path (a competition of a series, an export elsewhere) is looked up
// as outside a run.
bool PosixPlatform::InRunView(std::string_view name) {
  return name.find('/') == std::string_view::npos && RunView();
}

bool PosixPlatform::RunView() {
  if (viewState_ == ViewState::kToTake) {
    viewState_ =
        ListEntries(&view_, &viewDevice_) == 0 ? ViewState::kTaken : ViewState::kUnavailable;
  }
  return viewState_ == ViewState::kTaken;
}

const PosixPlatform::ListedFile* PosixPlatform::Listed(const std::string& name) {
  const auto found = view_.find(name);
  return found == view_.end() ? nullptr : &found->second;
}

const PosixPlatform::ListedFile* PosixPlatform::ListedInput(std::string_view name,
                                                            std::string* found) {
  *found = name;
  if (const ListedFile* exact = Listed(*found); exact != nullptr) return exact;
  *found = FindIgnoringCase(name);
  return found->empty() ? nullptr : Listed(*found);
}

// A missing exact name falls back to the first name in byte order that
// matches it without regard to ASCII case, where the folder can be listed.
std::string PosixPlatform::FindIgnoringCase(std::string_view name) {
  if (RunView()) {
    const std::string* first = nullptr;
    for (const auto& [listed, file] : view_) {
      if (SameNameIgnoringCase(listed, name) && (first == nullptr || listed < *first)) {
        first = &listed;
      }
    }
    return first == nullptr ? std::string() : *first;
  }
  std::vector<std::string> listed;
  if (ListFolder(&listed) != 0) return {};
  return FirstMatchIgnoringCase(listed, name);
}

// In a run, the folder's listing says what stands under the name: an
// ordinary file is opened without asking the file system again what it is.
// Anything else (a link, a directory, a pipe, a kind the listing does not
// tell) is opened and looked at as outside a run.
int PosixPlatform::OpenForReading(std::string_view name, FileHandle* handle) {
  if (InRunView(name)) {
    std::string found;
    const ListedFile* entry = ListedInput(name, &found);
    if (entry == nullptr) return ENOENT;
    if (entry->kind == DT_REG) {
      // Non-blocking all the same: should a pipe have taken the name since
      // the listing, opening it must not wait for a writer.
      const int fd = open(found.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (fd < 0) return LastError();
      AddInputFile(viewDevice_, entry->inode);
      *handle = HandleOf(fd);
      return 0;
    }
  }
  const std::string exact(name);
  struct stat opened {};
  int result = OpenExisting(exact, handle, &opened);
  if (result == ENOENT) {
    const std::string other = FindIgnoringCase(name);
    if (!other.empty()) result = OpenExisting(other, handle, &opened);
  }
  // Whatever the run reads is an input from then on, whichever name led
  // there; the info file, read before every sheet, is kept once.
  if (result == 0) AddInputFile(opened.st_dev, opened.st_ino);
  return result;
}

int PosixPlatform::ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                             std::size_t* received) {
  *received = 0;
  for (;;) {
    const ssize_t count = read(DescriptorOf(handle), buffer, capacity);
    if (count >= 0) {
      *received = static_cast<std::size_t>(count);
      return 0;
    }
    if (errno != EINTR) return LastError();
  }
}

// Each input name stands for the file OpenForReading would open: the exact
// name when it exists, else the first in byte order that matches it without
// regard to case. The exact names are looked up one by one, which needs no
// listing of the folder (a folder may be searchable but not readable); only
// the other letter cases need the listing, and where the folder cannot be
// listed OpenForReading cannot find them either. The identities are taken
// once, when the first report is created: the run never changes an input,
// and looking them all up again for every report would cost more than
// writing it. Every file opened for reading is added as it is opened. In a
// run whose listing of the folder is at hand, an ordinary file's identity
// is the one listed; only the names the listing cannot tell (links) are
// looked up.
void PosixPlatform::FindInputFiles() {
  // Listed only once a name is missing, and then once.
  std::vector<std::string> listed;
  std::optional<bool> listable;
  for (const std::string& name : inputNames_) {
    struct stat file {};
    if (InRunView(name)) {
      std::string found;
      const ListedFile* entry = ListedInput(name, &found);
      if (entry == nullptr) continue;
      if (entry->kind == DT_REG) {
        AddInputFile(viewDevice_, entry->inode);
      } else if (stat(found.c_str(), &file) == 0) {
        AddInputFile(file.st_dev, file.st_ino);
      }
      continue;
    }
    if (stat(name.c_str(), &file) == 0) {
      AddInputFile(file.st_dev, file.st_ino);
      continue;
    }
    if (errno != ENOENT) continue;
    if (!listable) listable = ListFolder(&listed) == 0;
    if (!*listable) continue;
    const std::string other = FirstMatchIgnoringCase(listed, name);
    if (!other.empty() && stat(other.c_str(), &file) == 0) AddInputFile(file.st_dev, file.st_ino);
  }
  inputFilesFound_ = true;
}

// Kept in order, each once: every report looks itself up among them.
void PosixPlatform::AddInputFile(dev_t device, ino_t inode) {
  const std::pair<dev_t, ino_t> identity(device, inode);
  const auto at = std::ranges::lower_bound(inputFiles_, identity);
  if (at == inputFiles_.end() || *at != identity) inputFiles_.insert(at, identity);
}

bool PosixPlatform::IsInputFile(dev_t device, ino_t inode) {
  if (!inputFilesFound_) FindInputFiles();
  return std::ranges::binary_search(inputFiles_, std::pair<dev_t, ino_t>(device, inode));
}

// The input names are folded to lower case once, when the first existing
// report name is looked up (a first run never needs them): every report of
// a re-run is then one lookup instead of a comparison with each name.
bool PosixPlatform::IsInputName(std::string_view name) {
  if (foldedInputNames_.empty()) {
    for (const std::string& input : inputNames_) foldedInputNames_.insert(FoldedName(input));
  }
  return foldedInputNames_.contains(FoldedName(name));
}

// The object under the name is opened before anything is emptied, and it is
// emptied only when the opened object has turned out to be an ordinary file
// that is none of the inputs: a check on the name alone could be outrun by a
// change of the name in between. Opening does not wait (a named pipe
// without a reader) and does not make a terminal the controlling one.
//
// A name that does not exist yet, as on a first run, can only become a new
// ordinary file: one call creates it, and none of the checks could refuse
// it. In a run, the listing of the folder tells which names are taken and
// by what; outside a run, or where the folder cannot be listed, the
// creating call fails for every report of a folder that holds an earlier
// run's, so once a report name has been found taken the next ones are
// looked at first; a name found missing then takes the creating call again.
int PosixPlatform::CreateForWriting(std::string_view name, FileHandle* handle) {
  const std::string path(name);
  if (InRunView(name)) {
    const ListedFile* entry = Listed(path);
    if (entry == nullptr) return CreateOrCheck(path, handle);
    if (entry->kind != DT_REG) return CheckTakenName(path, handle, nullptr);
    // An earlier report, as on every re-run: the listing has told what the
    // name stands for, and the opened file is checked once more.
    if (IsInputName(name) || IsInputFile(viewDevice_, entry->inode)) return kLeadsToAnInput;
    return OpenOverExisting(path, handle);
  }
  if (reportsExist_) {
    // Whatever stands under the name (through a link), the creating call
    // would have found the name taken; a name that cannot be looked at
    // takes the creating call and its checks as on a first run.
    struct stat existing {};
    reportsExist_ = stat(path.c_str(), &existing) == 0;
    if (reportsExist_) return CheckTakenName(path, handle, &existing);
  }
  return CreateOrCheck(path, handle);
}

// Creates the file where nothing stands under the name; anything there (a
// file, a link, a pipe, a device) makes the creating call fail and takes
// the checks.
int PosixPlatform::CreateOrCheck(const std::string& path, FileHandle* handle) {
  const int fresh = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fresh >= 0) {
    *handle = HandleOf(fresh);
    return 0;
  }
  if (errno != EEXIST) return LastError();
  reportsExist_ = true;
  return CheckTakenName(path, handle, nullptr);
}

// A name that is taken: *existing is what stands under it (through a
// link), null when it has not been looked at yet.
int PosixPlatform::CheckTakenName(const std::string& path, FileHandle* handle,
                                  const struct stat* existing) {
  // An existing name in a letter case the run accepts for an input is
  // refused by its name alone: which file a lookup without regard to case
  // reads cannot always be told (the folder may not be listable).
  if (IsInputName(path)) return kLeadsToAnInput;
  struct stat found {};
  if (existing == nullptr) {
    if (stat(path.c_str(), &found) != 0) {
      // Only a symbolic link whose target does not exist is there and yet
      // cannot be looked at: no file is ever created through it.
      struct stat link {};
      if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return kDanglingLink;
      return LastError();
    }
    existing = &found;
  }
  // A device is not even opened: opening some has effects of its own.
  if (!S_ISREG(existing->st_mode)) {
    return S_ISDIR(existing->st_mode) ? EISDIR : kNotAnOrdinaryFile;
  }
  return OpenOverExisting(path, handle);
}

// Opens an existing ordinary file for writing over it, unless what was
// opened turns out to be no ordinary file or one of the inputs.
int PosixPlatform::OpenOverExisting(const std::string& path, FileHandle* handle) {
  // Without O_CREAT: a link that has lost its target in the meantime fails
  // instead of creating one.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return LastError();
  struct stat object {};
  int refusal = 0;
  if (fstat(fd, &object) != 0) {
    refusal = LastError();
  } else if (!S_ISREG(object.st_mode)) {
    refusal = kNotAnOrdinaryFile;
  } else if (IsInputFile(object.st_dev, object.st_ino)) {
    refusal = kLeadsToAnInput;
  }
  if (refusal != 0) {
    close(fd);
    return refusal;
  }
  // The old content is written over in place and cut off behind the new
  // one when the file is closed: a new report as long as the old one, as
  // on every re-run, costs no call for emptying it.
  if (object.st_size > 0) overwritten_.push_back({fd, object.st_size, 0});
  *handle = HandleOf(fd);
  return 0;
}

PosixPlatform::Overwritten* PosixPlatform::FindOverwritten(int fd) {
  const auto found = std::ranges::find(overwritten_, fd, &Overwritten::fd);
  return found == overwritten_.end() ? nullptr : &*found;
}

int PosixPlatform::WriteBlock(FileHandle handle, const char* data, std::size_t size,
                              std::size_t* written) {
  *written = 0;
  int code = 0;
  while (*written < size) {
    const ssize_t count = write(DescriptorOf(handle), data + *written, size - *written);
    if (count < 0) {
      if (errno == EINTR) continue;
      code = LastError();
      break;
    }
    if (count == 0) break;
    *written += static_cast<std::size_t>(count);
  }
  if (!overwritten_.empty()) {
    if (Overwritten* file = FindOverwritten(DescriptorOf(handle)); file != nullptr) {
      file->written += static_cast<off_t>(*written);
    }
  }
  return code;
}

int PosixPlatform::Close(FileHandle handle) {
  const int fd = DescriptorOf(handle);
  int code = 0;
  if (!overwritten_.empty()) {
    if (Overwritten* file = FindOverwritten(fd); file != nullptr) {
      // What is left of the old content behind the new one goes, as if the
      // file had been emptied when it was opened.
      if (file->written < file->oldSize && ftruncate(fd, file->written) != 0) code = LastError();
      *file = overwritten_.back();
      overwritten_.pop_back();
    }
  }
  if (close(fd) != 0 && code == 0) code = LastError();
  return code;
}

std::string PosixPlatform::DescribeFailure(int code) {
  switch (code) {
    case kNotAnOrdinaryFile:
    // OpenForReading refuses a named pipe or a device under an input name
    // with EINVAL, the code the checker's own wording knows; no other call
    // of this platform gives it for a file of the run.
    case EINVAL:
      return std::string(reasons::kNotAnOrdinaryFile);
    case kLeadsToAnInput:
      return std::string(reasons::kLeadsToAnInput);
    case kDanglingLink:
      return "ein symbolischer Verweis auf eine Datei, die es nicht gibt";
    case ENOSPC:
    case kShortWrite:
      return std::string(reasons::kDiskFull);
    case EDQUOT:
      return "Speicherkontingent ersch\xC3\xB6pft";
    case EFBIG:
      return "Datei zu gro\xC3\x9F";
    case EACCES:
    case EPERM:
      return std::string(reasons::kAccessDenied);
    case EROFS:
      return std::string(reasons::kWriteProtected);
    case EISDIR:
      return std::string(reasons::kIsADirectory);
    case ENOENT:
    case ENOTDIR:
      return std::string(reasons::kPathNotFound);
    case ELOOP:
      return "zu viele symbolische Verweise";
    case ENAMETOOLONG:
      return std::string(reasons::kNameTooLong);
    case EMFILE:
    case ENFILE:
      return std::string(reasons::kTooManyOpenFiles);
    case ETXTBSY:
      return "Datei wird gerade ausgef\xC3\xBChrt";
    case EIO:
      return "Ein-/Ausgabefehler des Ger\xC3\xA4ts";
    case EPIPE:
      return std::string(reasons::kOutputClosed);
    case ENOMEM:
      return "zu wenig Arbeitsspeicher";
    case EBUSY:
    case ETIMEDOUT:
    case EAGAIN:
      return "das Ger\xC3\xA4t ist besch\xC3\xA4"
             "ftigt oder antwortet nicht";
    case ENXIO:
    case ENODEV:
    case ESTALE:
      return "das Ger\xC3\xA4t oder Netzlaufwerk ist nicht mehr erreichbar";
    case EEXIST:
      return "unter dem Namen steht schon etwas";
    case EXDEV:
      return "die Datei liegt auf einem anderen Datentr\xC3\xA4ger";
    case ENOTEMPTY:
      return "der Ordner ist nicht leer";
    default:
      // A code without a reason of its own: its number, for a report of
      // the fault; the system's own text would be English.
      return "Systemfehler " + std::to_string(code);
  }
}

std::string PosixPlatform::InputFileName(std::string_view name) {
  std::string exact(name);
  struct stat info {};
  if (lstat(exact.c_str(), &info) == 0) return exact;
  return FindIgnoringCase(name);
}

int PosixPlatform::CreateNewForWriting(std::string_view name, FileHandle* handle) {
  const std::string path(name);
  // O_EXCL fails on anything already there, a dangling link included.
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
  if (fd < 0) return LastError();
  *handle = HandleOf(fd);
  return 0;
}

int PosixPlatform::RenameFile(std::string_view from, std::string_view to) {
  return rename(std::string(from).c_str(), std::string(to).c_str()) == 0 ? 0 : LastError();
}

int PosixPlatform::EnterFolder(std::string_view path) {
  return chdir(std::string(path).c_str()) == 0 ? 0 : LastError();
}

int PosixPlatform::CreateFolder(std::string_view name) {
  const std::string path(name);
  if (mkdir(path.c_str(), 0777) == 0) return 0;
  const int code = LastError();
  struct stat info {};
  if (code == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 0;
  return code;
}

int PosixPlatform::RemoveFile(std::string_view name) {
  return unlink(std::string(name).c_str()) == 0 ? 0 : LastError();
}

void PosixPlatform::WriteConsoleText(std::string_view text) {
  std::size_t done = 0;
  WriteAll(STDOUT_FILENO, text, &done);
  if (done > 0) consoleMidLine_ = text[done - 1] != '\n';
}

int PosixPlatform::WriteStandardOutput(std::string_view bytes) {
  std::size_t done = 0;
  return WriteAll(STDOUT_FILENO, bytes, &done);
}

void PosixPlatform::WriteErrorLine(std::string_view line) {
  std::string text;
  // Where the console goes to the same place and stands in the middle of a
  // line (a file name waiting for its outcome), the line starts on a line
  // of its own; the console's own text stays as it is.
  if (consoleMidLine_ && SameDestination(STDOUT_FILENO, STDERR_FILENO)) text += '\n';
  text.append(line);
  text += '\n';
  std::size_t done = 0;
  WriteAll(STDERR_FILENO, text, &done);
}

LocalTime PosixPlatform::Now() {
  const std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Where standard input and output are not both the terminal no key can
// come: the wait ends at once as if a key had been pressed then.
void PosixPlatform::WaitForKey(std::string_view hint) {
  if (!WholeTerminal()) return;
  KeyWait wait;
  wait.Run(*this, hint);
}

int PosixPlatform::FlushFile(FileHandle handle) {
  while (fsync(DescriptorOf(handle)) != 0) {
    if (errno != EINTR) return LastError();
  }
  return 0;
}

int PosixPlatform::FlushFolder() {
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  int code = 0;
  while (fsync(fd) != 0) {
    // A file system that cannot flush a folder keeps no separate state for
    // it that could be lost.
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != EROFS) code = LastError();
    break;
  }
  close(fd);
  return code;
}

int PosixPlatform::CopyPermissions(std::string_view from, std::string_view to) {
  struct stat info {};
  if (stat(std::string(from).c_str(), &info) != 0) return LastError();
  const mode_t mode = info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  return chmod(std::string(to).c_str(), mode) == 0 ? 0 : LastError();
}

bool PosixPlatform::IsSymbolicLink(std::string_view name) {
  struct stat info {};
  return lstat(std::string(name).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

int PosixPlatform::FileSize(FileHandle handle, std::uint64_t* size) {
  struct stat info {};
  if (fstat(DescriptorOf(handle), &info) != 0) return LastError();
  *size = static_cast<std::uint64_t>(info.st_size);
  return 0;
}

int PosixPlatform::ListFolder(std::vector<std::string>* names) {
  names->clear();
  FolderListing entries;
  dev_t device = 0;
  if (const int code = ListEntries(&entries, &device); code != 0) return code;
  names->reserve(entries.size());
  for (const auto& [name, file] : entries) names->push_back(name);
  std::ranges::sort(*names);
  return 0;
}

int PosixPlatform::ListEntries(FolderListing* entries, dev_t* device) {
  entries->clear();
  errno = 0;
  DIR* directory = opendir(".");
  if (directory == nullptr) return LastError();
  struct stat folder {};
  int code = fstat(dirfd(directory), &folder) == 0 ? 0 : LastError();
  *device = folder.st_dev;
  while (code == 0) {
    errno = 0;
    const dirent* entry = readdir(directory);
    if (entry == nullptr) {
      code = errno;
      break;
    }
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") {
      entries->emplace(name, ListedFile{entry->d_type, entry->d_ino});
    }
  }
  closedir(directory);
  if (code != 0) entries->clear();
  return code;
}

// A folder on the way that is not one (ENOTDIR) cannot hold the file either.
bool PosixPlatform::IsMissingFile(int code) { return code == ENOENT || code == ENOTDIR; }

}  // namespace q7r
