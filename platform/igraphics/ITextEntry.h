// The editing model of the value-entry field (text, cursor, selection, undo), built on stb_textedit.
// Main thread only.
#pragma once

#include <memory>
#include <string>

namespace iplug {
namespace igraphics {

class ITextEntry {
 public:
  enum EKey { kLeft = 1, kRight, kHome, kEnd, kBackspace, kDelete, kUndo, kRedo };

  explicit ITextEntry(const std::string& text);
  ~ITextEntry();

  // Types a character over the selection (the whole text is selected when the field opens).
  void Char(int codepoint);
  void Key(EKey key, bool shift = false);
  std::string GetText() const;
  int GetCursor() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace igraphics
}  // namespace iplug
