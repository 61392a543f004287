/*
 * Keeps whole files in an ordered map from normalized name to shared bytes. Set stores under the
 * name as spelled, while Remove, Open, IsRegularFile and Resolve go through Find, which also
 * accepts a name that differs in case. An open file shares ownership of its bytes, so replacing or
 * removing the entry leaves its reader with the old content.
 */
#include "platform/memory_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace q7::platform {
namespace {

class MemoryOpenFile final : public OpenFile {
 public:
  explicit MemoryOpenFile(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  std::size_t SizeAtOpen() const override { return bytes_->size(); }
  std::optional<std::size_t> Read(uint8_t* into, std::size_t room) override {
    const std::size_t n = Copy(at_, into, room);
    at_ += n;
    return n;
  }
  std::optional<std::size_t> ReadAt(std::size_t offset, uint8_t* into, std::size_t room) override {
    // Leaves at_ alone, so positioned reads do not disturb the sequential ones.
    return Copy(offset, into, room);
  }

 private:
  std::size_t Copy(std::size_t from, uint8_t* into, std::size_t room) const {
    // The end of the file reads as 0 bytes, not as a failure, and the check keeps the subtraction
    // below from wrapping. Of 10 bytes, from 8 with room 5 gives 2.
    if (from >= bytes_->size()) return 0;
    const std::size_t n = std::min(room, bytes_->size() - from);
    std::memcpy(into, bytes_->data() + from, n);
    return n;
  }
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  std::size_t at_ = 0;
};

std::string Lowered(std::string text) {
  // tolower is undefined for a negative char, hence the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string NormalizedName(const std::string& dosPath) {
  std::string name;
  name.reserve(dosPath.size());
  if (!dosPath.empty() && (dosPath[0] == '/' || dosPath[0] == '\\')) name.push_back('/');
  std::size_t start = 0;
  while (start <= dosPath.size()) {
    std::size_t end = dosPath.find_first_of("/\\", start);
    if (end == std::string::npos) end = dosPath.size();
    const std::string_view part(dosPath.data() + start, end - start);
    // Empty parts come from doubled, leading or trailing separators: "\SRC\\.\A.PAS" becomes
    // "/SRC/A.PAS". A ".." part is kept as it is.
    if (!part.empty() && part != ".") {
      if (!name.empty() && name.back() != '/') name.push_back('/');
      name.append(part.data(), part.size());
    }
    start = end + 1;
  }
  return name;
}

std::unique_ptr<OpenFile> OpenInMemory(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  return std::make_unique<MemoryOpenFile>(std::move(bytes));
}

void MemoryFiles::Set(const std::string& dosPath, std::vector<uint8_t> bytes) {
  // Case is not folded here, so "A.PAS" and "a.pas" are two entries.
  files_[NormalizedName(dosPath)] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

void MemoryFiles::Set(const std::string& dosPath, std::string_view text) {
  Set(dosPath, std::vector<uint8_t>(text.begin(), text.end()));
}

bool MemoryFiles::Remove(const std::string& dosPath) {
  auto name = Find(dosPath);
  return name && files_.erase(*name) > 0;
}

std::optional<std::string> MemoryFiles::Find(const std::string& dosPath) const {
  const std::string name = NormalizedName(dosPath);
  if (name.empty()) return std::nullopt;
  // The exact name goes first, so entries that differ only in case stay reachable.
  if (files_.count(name)) return name;
  // The map is ordered, so the first match is the smallest name.
  const std::string wanted = Lowered(name);
  for (const auto& [stored, content] : files_) {
    if (Lowered(stored) == wanted) return stored;
  }
  return std::nullopt;
}

std::unique_ptr<OpenFile> MemoryFiles::Open(const std::string& dosPath) {
  auto name = Find(dosPath);
  if (!name) return nullptr;
  return OpenInMemory(files_.at(*name));
}

bool MemoryFiles::IsRegularFile(const std::string& dosPath) { return Find(dosPath).has_value(); }

std::optional<std::string> MemoryFiles::Resolve(const std::string& dosPath) { return Find(dosPath); }

std::vector<std::string> MemoryFiles::ListFolder(const std::string& folder) {
  std::string prefix = NormalizedName(folder);
  // The closing slash keeps folder "src" from matching "src2/a.pas".
  if (!prefix.empty() && prefix.back() != '/') prefix.push_back('/');
  std::set<std::string> names;
  for (const auto& [stored, content] : files_) {
    if (stored.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = stored.substr(prefix.size());
    // A deeper file gives only its subfolder's name, which the set keeps once: "src/lib/a" and
    // "src/lib/b" list "lib" in "src".
    names.insert(rest.substr(0, rest.find('/')));
  }
  return {names.begin(), names.end()};
}

}  // namespace q7::platform
