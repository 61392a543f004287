#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "language_server/text_positions.h"

namespace q7::language_server {

// One edit of a document: a range replaced by text, or (no range) the
// whole text replaced.
struct TextEdit {
  std::optional<std::pair<TextPosition, TextPosition>> range;
  std::string text;
};

// A buffer the editor has open: its text as last sent, which the compiler
// reads in place of the file on disk.
struct OpenDocument {
  std::string path;
  std::string text;
  long version = 0;
};

// The open documents by host path. Closing one forgets it, so the store
// holds no more than the editor has open.
class DocumentStore {
 public:
  void Open(const std::string& path, std::string text, long version);
  // Applies the edits in order; false when the document is not open.
  bool Change(const std::string& path, const std::vector<TextEdit>& edits, long version);
  void Close(const std::string& path);

  const OpenDocument* Find(const std::string& path) const;
  const std::map<std::string, OpenDocument>& All() const { return documents_; }

 private:
  std::map<std::string, OpenDocument> documents_;
};

}  // namespace q7::language_server
