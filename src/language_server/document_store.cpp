/*
 * Keeps the text of the open documents in step with the editor, keyed by path.
 */
#include "language_server/document_store.h"

#include <algorithm>

namespace q7::language_server {

void DocumentStore::Open(const std::string& path, std::string text, long version) {
  documents_[path] = OpenDocument{path, std::move(text), version};
}

bool DocumentStore::Change(const std::string& path, const std::vector<TextEdit>& edits, long version) {
  auto found = documents_.find(path);
  if (found == documents_.end()) return false;
  std::string& text = found->second.text;
  for (const TextEdit& edit : edits) {
    if (!edit.range) {
      text = edit.text;
      continue;
    }
    const LineIndex lines(text);
    size_t start = lines.OffsetOf(text, edit.range->first), end = lines.OffsetOf(text, edit.range->second);
    // With a reversed range the unsigned end - start would wrap around.
    if (end < start) std::swap(start, end);
    text.replace(start, end - start, edit.text);
  }
  found->second.version = version;
  return true;
}

void DocumentStore::Close(const std::string& path) { documents_.erase(path); }

const OpenDocument* DocumentStore::Find(const std::string& path) const {
  const auto found = documents_.find(path);
  return found == documents_.end() ? nullptr : &found->second;
}

}  // namespace q7::language_server
