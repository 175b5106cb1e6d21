/*
 * Serves file calls from the in-memory map. An open or create puts a record in open_ under a new
 * handle; reads, writes, flushes and size queries go from that handle to the name and on to the
 * map. Opens, reads, creates, writes and closes are logged and pass through Fails, which picks the
 * one that fails; renames, removals, flushes and permission copies are not.
 */
#include "support/fake_platform.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/name_case.h"

namespace q7r {

std::string FakePlatform::NameOf(FileHandle handle) const {
  const auto known = open_.find(handle);
  return known == open_.end() ? std::string() : known->second.name;
}

std::map<std::string, std::string>::const_iterator FakePlatform::Find(std::string_view name) const {
  const auto exact = files.find(std::string(name));
  if (exact != files.end()) return exact;
  return std::find_if(files.begin(), files.end(),
                      [name](const auto& file) { return SameNameIgnoringCase(file.first, name); });
}

bool FakePlatform::Fails(Step step) {
  ++calls_;
  if (failStep_ && *failStep_ != step) return false;
  ++stepCalls_;
  // Equality makes one FailCall fail a single call; with failAt_ still 0 none fails, as stepCalls_
  // is at least 1 here. After FailCall(2, Step::kOpen) the reads in between leave stepCalls_ alone
  // and the second open fails.
  return stepCalls_ == failAt_;
}

int FakePlatform::OpenForReading(std::string_view name, FileHandle* handle) {
  opened.emplace_back(name);
  log.push_back({Step::kOpen, std::string(name)});
  if (Fails(Step::kOpen)) return EACCES;
  const auto found = Find(name);
  if (found == files.end()) return ENOENT;
  *handle = static_cast<FileHandle>(nextHandle_++);
  // The record keeps the map's spelling, which files.at needs later; the log entry for the open
  // keeps the name as asked.
  open_[*handle] = OpenFile{found->first, false, 0};
  return 0;
}

int FakePlatform::ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                            std::size_t* received) {
  *received = 0;
  const auto known = open_.find(handle);
  if (known == open_.end()) {
    log.push_back({Step::kRead, ""});
  } else {
    log.push_back({Step::kRead, known->second.name, known->second.position});
  }
  if (Fails(Step::kRead)) return EIO;
  OpenFile& file = open_.at(handle);
  const std::string& content = files.at(file.name);
  // With blockSize 7 and enough capacity, a 10-byte file arrives as 7, 3 and then 0 bytes, the 0
  // marking its end.
  const std::size_t count =
      std::min({capacity, blockSize, content.size() - std::min(content.size(), file.position)});
  std::copy_n(content.data() + file.position, count, buffer);
  file.position += count;
  *received = count;
  return 0;
}

int FakePlatform::CreateForWriting(std::string_view name, FileHandle* handle) {
  log.push_back({Step::kCreate, std::string(name)});
  // Failing before the map is touched leaves an existing file's content as it was.
  if (Fails(Step::kCreate)) return EACCES;
  const std::string key(name);
  files[key].clear();
  created.push_back(key);
  *handle = static_cast<FileHandle>(nextHandle_++);
  open_[*handle] = OpenFile{key, true, 0};
  return 0;
}

int FakePlatform::WriteBlock(FileHandle handle, const char* data, std::size_t size,
                             std::size_t* written) {
  *written = 0;
  log.push_back({Step::kWrite, NameOf(handle)});
  std::size_t count = size;
  if (Fails(Step::kWrite)) {
    if (!shortWrite_) return ENOSPC;
    // A short write still returns 0, so only the written count tells: of 7 bytes, 3 are stored.
    count = size / 2;
  }
  files.at(open_.at(handle).name).append(data, count);
  *written = count;
  return 0;
}

int FakePlatform::Close(FileHandle handle) {
  log.push_back({Step::kClose, NameOf(handle)});
  // The handle is gone even when the close then reports a failure.
  open_.erase(handle);
  if (Fails(Step::kClose)) return EIO;
  return 0;
}

std::string FakePlatform::InputFileName(std::string_view name) {
  const auto found = Find(name);
  return found == files.end() ? std::string() : found->first;
}

int FakePlatform::CreateNewForWriting(std::string_view name, FileHandle* handle) {
  // Only the exact spelling counts as existing, and this refusal is neither logged nor counted.
  if (files.contains(std::string(name))) return EEXIST;
  return CreateForWriting(name, handle);
}

int FakePlatform::RenameFile(std::string_view from, std::string_view to) {
  const auto found = files.find(std::string(from));
  if (found == files.end()) return ENOENT;
  std::string content = std::move(found->second);
  // Erasing before the new entry is set lets a file renamed to its own name survive; an existing
  // target is replaced.
  files.erase(found);
  files[std::string(to)] = std::move(content);
  return 0;
}

int FakePlatform::RemoveFile(std::string_view name) {
  return files.erase(std::string(name)) != 0 ? 0 : ENOENT;
}

int FakePlatform::FlushFile(FileHandle handle) {
  const std::string name = NameOf(handle);
  if (name.empty()) return EBADF;
  flushed.push_back(name);
  return 0;
}

int FakePlatform::FlushFolder() {
  flushed.emplace_back(".");
  return 0;
}

int FakePlatform::CopyPermissions(std::string_view from, std::string_view to) {
  if (Find(from) == files.end() || Find(to) == files.end()) return ENOENT;
  permissionCopies.emplace_back(from, to);
  return 0;
}

int FakePlatform::FileSize(FileHandle handle, std::uint64_t* size) {
  const std::string name = NameOf(handle);
  if (name.empty()) return EBADF;
  *size = files.at(name).size();
  return 0;
}

}  // namespace q7r
