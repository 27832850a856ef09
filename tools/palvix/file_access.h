// Reading and writing the tool's files, with the reason when it fails said
// as a user would: no such file or folder, a folder, no permission, the disk
// full. "-" is standard input or output.
#pragma once

#include <cstdint>
#include <string>

// The reason for errno's value, e.g. "no such file or folder".
std::string DescribeError(int error);

// Up to limit bytes of the file at path into bytes, and its whole size into
// *size. False with error set ("cannot read PATH: REASON") when it cannot.
bool ReadInputFile(const std::string& path, std::size_t limit, std::string* bytes, uint64_t* size,
                   std::string* error);

// Writes bytes to path, created or replaced; a file begun and not finished
// is removed. False with error set ("cannot write PATH: REASON").
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error);

// True when path is an existing folder that this process may create files in;
// otherwise false with the reason in error.
bool CheckWritableFolder(const std::string& path, std::string* error);

// True when standard output is a terminal.
bool StandardOutputIsTerminal();

// Lets a Windows console show UTF-8 and escape sequences; nothing elsewhere.
void PrepareConsoleForText();
