/*
 * Reads are served from memory: Read makes one entry per name in files_, and Bytes and
 * OpenForReading both get their data through it. An open handle is a number that leads through
 * open_ to an entry and a position in its bytes, so several handles can read one file
 * independently. Put lays down an entry without asking the folder, and put_ keeps those names for
 * InputFileName.
 */
#include "desk/file_cache.h"

#include <algorithm>
#include <cerrno>

#include "check/source_file.h"

namespace q7r::desk {

namespace {

// The code of a file that Put says is not there; no system gives it.
constexpr int kAbsent = -2;

}  // namespace

FileCache::~FileCache() = default;

const FileCache::Entry& FileCache::Read(const std::string& name) {
  const auto found = files_.find(name);
  if (found != files_.end()) return found->second;
  Entry entry;
  FileHandle handle = kNoFile;
  entry.failure = folder_.OpenForReading(name, &handle);
  if (entry.failure == 0) {
    if (folder_.FileSize(handle, &entry.size) != 0) entry.size = kUnknownSize;
    // A file larger than any input is not read: the readers refuse it by
    // its size alone.
    if (entry.size == kUnknownSize || entry.size <= kLargestInputFile) {
      std::string block(kFileBlockSize, '\0');
      for (;;) {
        std::size_t received = 0;
        entry.failure = folder_.ReadBlock(handle, block.data(), block.size(), &received);
        // Nothing received without a failure is the end of the file. A failure in the middle stays
        // in the entry, so later openings report it and the bytes read so far are not served.
        if (entry.failure != 0 || received == 0) break;
        entry.bytes.append(block.data(), received);
        if (entry.bytes.size() > kLargestInputFile) {
          entry.bytes.clear();
          break;
        }
      }
      if (entry.size == kUnknownSize) entry.size = entry.bytes.size();
    }
    folder_.Close(handle);
  }
  // A failure is stored like a success: a file missing at the first reading stays missing here
  // until Put replaces the entry. std::map does not move its elements, so the reference stays
  // valid while other names are added.
  return files_.emplace(name, std::move(entry)).first->second;
}

std::optional<std::string> FileCache::Bytes(const std::string& name) {
  const Entry& entry = Read(name);
  if (entry.failure != 0) return std::nullopt;
  return entry.bytes;
}

void FileCache::Put(const std::string& name, std::optional<std::string> bytes) {
  Entry entry;
  put_[name] = bytes.has_value();
  if (bytes) {
    // The size has to be taken before the bytes are moved out.
    entry.size = bytes->size();
    entry.bytes = std::move(*bytes);
  } else {
    entry.failure = kAbsent;
  }
  files_[name] = std::move(entry);
}

void FileCache::SetInputNames(std::vector<std::string> names) {
  folder_.SetInputNames(std::move(names));
}

int FileCache::OpenForReading(std::string_view name, FileHandle* handle) {
  *handle = kNoFile;
  const Entry& entry = Read(std::string(name));
  if (entry.failure != 0) return entry.failure;
  // Numbers count up and are not given out again, so a closed handle finds nothing in open_ and
  // gets EBADF.
  const std::intptr_t number = nextHandle_++;
  open_[number] = Open{&entry, 0};
  *handle = FileHandle{number};
  return 0;
}

int FileCache::ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                         std::size_t* received) {
  *received = 0;
  const auto found = open_.find(static_cast<std::intptr_t>(handle));
  if (found == open_.end()) return EBADF;
  Open& file = found->second;
  const std::string& bytes = file.entry->bytes;
  // With 10 bytes and a capacity of 4 the calls give 4, 4, 2 and then 0; that 0 without a failure
  // tells the reader that the file has ended.
  const std::size_t count = std::min(capacity, bytes.size() - file.position);
  bytes.copy(buffer, count, file.position);
  file.position += count;
  *received = count;
  return 0;
}

int FileCache::FileSize(FileHandle handle, std::uint64_t* size) {
  const auto found = open_.find(static_cast<std::intptr_t>(handle));
  if (found == open_.end()) return EBADF;
  *size = found->second.entry->size;
  return 0;
}

int FileCache::Close(FileHandle handle) {
  return open_.erase(static_cast<std::intptr_t>(handle)) == 1 ? 0 : EBADF;
}

std::string FileCache::DescribeFailure(int code) {
  if (code == kAbsent) return "Datei nicht vorhanden";
  return folder_.DescribeFailure(code);
}

bool FileCache::IsMissingFile(int code) { return code == kAbsent || folder_.IsMissingFile(code); }

std::string FileCache::InputFileName(std::string_view name) {
  const auto found = put_.find(std::string(name));
  // A name given to Put is answered without the folder: the name itself when it has bytes, an
  // empty text when it was put as absent.
  if (found != put_.end()) return found->second ? std::string(name) : std::string();
  return folder_.InputFileName(name);
}

// The cache reads; everything that would change the folder is refused.
int FileCache::CreateForWriting(std::string_view /*name*/, FileHandle* handle) {
  *handle = kNoFile;
  return EACCES;
}
int FileCache::WriteBlock(FileHandle /*handle*/, const char* /*data*/, std::size_t /*size*/,
                          std::size_t* written) {
  *written = 0;
  return EACCES;
}
int FileCache::WriteStandardOutput(std::string_view /*bytes*/) { return EACCES; }
int FileCache::EnterFolder(std::string_view /*path*/) { return EACCES; }
int FileCache::CreateFolder(std::string_view /*name*/) { return EACCES; }
int FileCache::CreateNewForWriting(std::string_view /*name*/, FileHandle* handle) {
  *handle = kNoFile;
  return EACCES;
}
// Passing this on would change the folder while files_ kept the earlier names and bytes.
int FileCache::RenameFile(std::string_view /*from*/, std::string_view /*to*/) { return EACCES; }
int FileCache::RemoveFile(std::string_view /*name*/) { return EACCES; }
int FileCache::FlushFile(FileHandle /*handle*/) { return EACCES; }
int FileCache::FlushFolder() { return EACCES; }
int FileCache::CopyPermissions(std::string_view /*from*/, std::string_view /*to*/) {
  return EACCES;
}

}  // namespace q7r::desk
