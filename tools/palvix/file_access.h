// Reading and writing the tool's files, with the reason when it fails said
// as a user would: no such file or folder, a folder, no permission, the disk
// full. "-" is standard input or output.
#pragma once

#include <cstdint>
#include <string>

// The reason for errno's value, e.g. "no such file or folder".
std::string DescribeError(int error);

// Up to limit bytes of the file at path into bytes, and its whole size into
// *size. A stream (standard input from a pipe, a device) is read to at most
// limit + 1 bytes, and one that holds more than limit is refused, saying that
// holder ("a symbol", "a scan") holds no more. False with error set ("cannot
// read PATH: REASON") when it cannot. A limit of 0 only checks that the file
// can be read.
bool ReadInputFile(const std::string& path, std::size_t limit, std::string* bytes, uint64_t* size,
                   std::string* error, const char* holder = "a symbol");

// The same for input that must be taken whole: a regular file of more than
// limit bytes is refused too.
bool ReadWholeInputFile(const std::string& path, std::size_t limit, std::string* bytes,
                        std::string* error, const char* holder);

// True when path names a regular file that can be read: a settings file. A
// FIFO or a device is refused without opening it.
bool CheckSettingsFile(const std::string& path, std::string* error);

// Writes bytes to path, created or replaced whole: written beside it and
// renamed over it, so that a link at path is replaced rather than followed
// and a failed write leaves the old file as it was. A device or FIFO (also
// through a link, as /dev/stdout) is written in place. False with error set
// ("cannot write PATH: REASON").
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error);

// True when path is an existing folder that this process may create files in;
// otherwise false with the reason in error.
bool CheckWritableFolder(const std::string& path, std::string* error);

// True when standard output is a terminal.
bool StandardOutputIsTerminal();

// Lets a Windows console show UTF-8 and escape sequences; nothing elsewhere.
void PrepareConsoleForText();
