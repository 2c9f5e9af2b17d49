// PLACEHOLDER until the module is built.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "support/dos/text_file.h"
#include <cstdio>
#include <cstdlib>
namespace zv {
struct TextFile::Impl {};
TextFile::TextFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TextFile::~TextFile() = default;
std::unique_ptr<TextFile> TextFile::Open(const std::string&, OpenMode) { std::abort(); }
bool TextFile::ReadLine(std::string&, size_t) { std::abort(); }
bool TextFile::Eof() const { std::abort(); }
void TextFile::Rewind() { std::abort(); }
bool TextFile::Write(std::string_view) { std::abort(); }
bool TextFile::Close() { std::abort(); }
bool ReplaceFileAtomically(const std::string&, std::string_view) { std::abort(); }
bool DeleteFile(const std::string&) { std::abort(); }
std::optional<std::string> FindFirstFile(std::string_view) { std::abort(); }
std::optional<std::string> FullPath(std::string_view, size_t) { std::abort(); }
}  // namespace zv
