// The value-entry field's editing model over stb_textedit: a single line of UTF-32 code points.
// Main thread only.
#include "ITextEntry.h"

#include <vector>

namespace {
// The text being edited, one UTF-32 code point per element, so stb_textedit's positions and counts
// are code-point indices.
struct EntryString {
  std::vector<int> chars;
};
}  // namespace

#define STB_TEXTEDIT_CHARTYPE int
#define STB_TEXTEDIT_STRING EntryString
// Undo keeps at most 32 records and 256 characters of removed text.
#define STB_TEXTEDIT_UNDOSTATECOUNT 32
#define STB_TEXTEDIT_UNDOCHARCOUNT 256
#include <stb_textedit.h>

namespace {
int EntryLength(const EntryString* s) { return static_cast<int>(s->chars.size()); }
// One row holding the whole line; every character one unit wide (the field is never clicked into by position).
void EntryLayoutRow(StbTexteditRow* row, EntryString* s, int start) {
  row->x0 = 0.f;
  // The row covers everything from start to the end; with one unit per character (the width hook
  // below), x1 equals the character count.
  row->x1 = static_cast<float>(EntryLength(s) - start);
  row->baseline_y_delta = 1.f;
  row->ymin = 0.f;
  row->ymax = 1.f;
  row->num_chars = EntryLength(s) - start;
}
void EntryDelete(EntryString* s, int pos, int n) { s->chars.erase(s->chars.begin() + pos, s->chars.begin() + pos + n); }
// stb_textedit only treats the insert as done when this returns nonzero.
int EntryInsert(EntryString* s, int pos, const int* text, int n) {
  s->chars.insert(s->chars.begin() + pos, text, text + n);
  return 1;
}
}  // namespace

#define STB_TEXTEDIT_STRINGLEN(obj) EntryLength(obj)
#define STB_TEXTEDIT_LAYOUTROW(r, obj, n) EntryLayoutRow(r, obj, n)
#define STB_TEXTEDIT_GETWIDTH(obj, n, i) 1.f
// Values 32..0xFFFFF type as text. The command codes below start at 0x20000001, so they never
// type. Code points from 0x100000 up are dropped.
#define STB_TEXTEDIT_KEYTOTEXT(k) ((k) >= 32 && (k) < 0x100000 ? (k) : -1)
#define STB_TEXTEDIT_GETCHAR(obj, i) ((obj)->chars[i])
#define STB_TEXTEDIT_NEWLINE '\n'
#define STB_TEXTEDIT_DELETECHARS(obj, i, n) EntryDelete(obj, i, n)
#define STB_TEXTEDIT_INSERTCHARS(obj, i, c, n) EntryInsert(obj, i, c, n)
// This bit is ORed onto a command code to extend the selection, e.g. Shift+Left is 0x60000001.
#define STB_TEXTEDIT_K_SHIFT 0x40000000
#define STB_TEXTEDIT_K_LEFT 0x20000001
#define STB_TEXTEDIT_K_RIGHT 0x20000002
#define STB_TEXTEDIT_K_UP 0x20000003
#define STB_TEXTEDIT_K_DOWN 0x20000004
#define STB_TEXTEDIT_K_LINESTART 0x20000005
#define STB_TEXTEDIT_K_LINEEND 0x20000006
#define STB_TEXTEDIT_K_TEXTSTART 0x20000007
#define STB_TEXTEDIT_K_TEXTEND 0x20000008
#define STB_TEXTEDIT_K_DELETE 0x20000009
#define STB_TEXTEDIT_K_BACKSPACE 0x2000000A
#define STB_TEXTEDIT_K_UNDO 0x2000000B
#define STB_TEXTEDIT_K_REDO 0x2000000C
#define STB_TEXTEDIT_K_PGUP 0x2000000D
#define STB_TEXTEDIT_K_PGDOWN 0x2000000E
#include "IPlugUTF8.h"

#define STB_TEXTEDIT_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_textedit.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace iplug {
namespace igraphics {

// Declared here so the header does not need stb_textedit's types.
struct ITextEntry::Impl {
  EntryString str;
  STB_TexteditState state;
};

// Decoding stops at the first zero byte, so anything after it is not part of the field.
static std::vector<int> DecodeUTF8(const std::string& s) {
  std::vector<int> out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.c_str());
  while (*p) out.push_back(static_cast<int>(DecodeUtf8(p)));
  return out;
}

ITextEntry::ITextEntry(const std::string& text) : mImpl(new Impl) {
  mImpl->str.chars = DecodeUTF8(text);
  // Single-line mode.
  stb_textedit_initialize_state(&mImpl->state, 1);
  // The whole text starts selected with the cursor at its end, so the first typed character
  // replaces it.
  mImpl->state.select_start = 0;
  mImpl->state.select_end = EntryLength(&mImpl->str);
  mImpl->state.cursor = mImpl->state.select_end;
}

// Defaulted here, where Impl is complete, as unique_ptr's deleter requires.
ITextEntry::~ITextEntry() = default;

void ITextEntry::Char(int codepoint) {
  // Control characters, newline among them, are ignored, which keeps the field to one line.
  if (codepoint < 32) return;
  stb_textedit_key(&mImpl->str, &mImpl->state, codepoint);
}

void ITextEntry::Key(EKey key, bool shift) {
  int k = 0;
  switch (key) {
    case kLeft: k = STB_TEXTEDIT_K_LEFT; break;
    case kRight: k = STB_TEXTEDIT_K_RIGHT; break;
    case kHome: k = STB_TEXTEDIT_K_LINESTART; break;
    case kEnd: k = STB_TEXTEDIT_K_LINEEND; break;
    case kBackspace: k = STB_TEXTEDIT_K_BACKSPACE; break;
    case kDelete: k = STB_TEXTEDIT_K_DELETE; break;
    case kUndo: k = STB_TEXTEDIT_K_UNDO; break;
    case kRedo: k = STB_TEXTEDIT_K_REDO; break;
  }
  // Shift turns a movement into a selection change.
  if (shift) k |= STB_TEXTEDIT_K_SHIFT;
  stb_textedit_key(&mImpl->str, &mImpl->state, k);
}

std::string ITextEntry::GetText() const {
  std::string out;
  // Each stored code point is written back out as UTF-8.
  for (int cp : mImpl->str.chars) AppendUtf8(out, static_cast<char32_t>(cp));
  return out;
}

int ITextEntry::GetCursor() const { return mImpl->state.cursor; }

}  // namespace igraphics
}  // namespace iplug
