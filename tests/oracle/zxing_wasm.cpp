#include "zxing_wasm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace oracle {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The grids as files of rows in a fresh folder, named by their number.
std::filesystem::path WriteGrids(const std::vector<ModuleRows>& grids) {
    std::string pattern = (std::filesystem::temp_directory_path() / "palvix-zxing-XXXXXX").string();
    std::filesystem::path folder = mkdtemp(pattern.data());
    for (size_t i = 0; i < grids.size(); ++i) {
        std::ofstream out(folder / (std::to_string(i) + ".txt"));
        for (const std::string& row : grids[i]) out << row << '\n';
    }
    return folder;
}

}  // namespace

std::vector<std::vector<ZxingSymbol>> ReadWithZxingWasm(const std::vector<ModuleRows>& grids) {
    std::vector<std::vector<ZxingSymbol>> found(grids.size());
    if (grids.empty()) return found;
    std::filesystem::path folder = WriteGrids(grids);
    std::string command = std::string("'") + PALVIX_NODE + "' '" + PALVIX_ZXING_DECODE + "' --modules --tsv";
    for (size_t i = 0; i < grids.size(); ++i) {
        command += " '" + (folder / (std::to_string(i) + ".txt")).string() + "'";
    }
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    std::string output;
    if (pipe != nullptr) {
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
        EXPECT_EQ(pclose(pipe), 0) << "the zxing-wasm decoder failed: " << command;
    }
    std::filesystem::remove_all(folder);

    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() != 11) {
            ADD_FAILURE() << "unexpected decoder line: " << line;
            continue;
        }
        size_t index = std::stoul(fields[0]);
        if (index >= found.size()) continue;
        found[index].push_back(ZxingSymbol{fields[1], fields[2], fields[3], FromHex(fields[4]), fields[5],
                                           std::stoi(fields[6]), std::stoi(fields[7]), fields[8], fields[9] == "1",
                                           FromHex(fields[10])});
    }
    return found;
}

}  // namespace oracle
