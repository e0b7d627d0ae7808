// Writes, at build time, the numbers that a tool's resource scripts name (InputEdit=1000) as
// constants for its dialog code, so that every number is written once, in its template:
//   velmora_dialog_ids TOOL HEADER SCRIPT...
// HEADER gets `inline constexpr int kInputEdit = 1000;` in namespace TOOL::ids for every name.
// A script the programs could not load stops the build with the loader's message.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "velmora/ui/dialog_template.h"

namespace {

namespace ui = velmora::ui;

bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    return !in.bad();
}

void WriteConstant(std::ostream& out, const std::string& name, int number) {
    out << "inline constexpr int k" << name << " = " << number << ";\n";
}

std::string Header(const std::string& tool, const ui::ResourceScript& script) {
    std::ostringstream out;
    out << "// Written at build time from resources/" << tool << "/*.dlg: the numbers its "
        << "templates name.\n// Name a number in its template (Name=number) rather than here.\n"
        << "#pragma once\n\nnamespace " << tool << "::ids {\n";
    for (const auto& [number, dialog] : script.dialogs) {
        const bool named =
            !dialog.name.empty() ||
            std::any_of(dialog.controls.begin(), dialog.controls.end(),
                        [](const ui::ControlTemplate& c) { return !c.name.empty(); });
        if (!named) {
            continue;
        }
        out << "\n// DIALOG " << number << "\n";
        if (!dialog.name.empty()) {
            WriteConstant(out, dialog.name, number);
        }
        for (const ui::ControlTemplate& control : dialog.controls) {
            if (!control.name.empty()) {
                WriteConstant(out, control.name, control.number);
            }
        }
    }
    out << "\n}  // namespace " << tool << "::ids\n";
    return out.str();
}

// Leaves an unchanged header alone, so that what includes it is not built again.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& text) {
    std::string old;
    if (std::filesystem::exists(path) && ReadFile(path, old) && old == text) {
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: velmora_dialog_ids TOOL HEADER SCRIPT...\n";
        return 2;
    }
    const std::string tool = argv[1];
    const std::filesystem::path header = argv[2];
    // In name order, as the programs load them, so that an error names the same line.
    std::vector<std::filesystem::path> scripts(argv + 3, argv + argc);
    std::sort(scripts.begin(), scripts.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    ui::ResourceScript script;
    for (const auto& path : scripts) {
        std::string text;
        if (!ReadFile(path, text)) {
            std::cerr << "velmora_dialog_ids: cannot read " << path.string() << "\n";
            return 1;
        }
        const std::string sourceName = tool + "/" + path.filename().string();
        const ui::ParseResult result = ui::ParseResourceScript(text, sourceName, script);
        if (!result.ok) {
            std::cerr << "resource script error: " << result.error << "\n";
            return 1;
        }
    }
    if (!WriteIfChanged(header, Header(tool, script))) {
        std::cerr << "velmora_dialog_ids: cannot write " << header.string() << "\n";
        return 1;
    }
    return 0;
}
