#pragma once

#include <string>
#include <string_view>

namespace engine {

// The running program's own file, and starting another program, for a build
// that replaces itself. POSIX only here; a Windows build adds its own.

// Absolute path of the running executable; empty when the system does not say.
std::string executable_path();

// The folder of the running executable; the working folder (".") when the
// system does not say where the executable is.
std::string executable_folder();

// A file shipped with the program, `relative` to the executable's folder (the
// build copies such files next to its executables, an install next to the
// installed one). Relative to the working folder when the system does not say
// where the executable is.
std::string beside_executable(std::string_view relative);

// A shipped folder `name`: the one in `program_folder` when it is there, else
// the one in `fallback_folder` (such as the source tree of a program run where
// it was built without its copies), else the one in `program_folder` anyway,
// so that what is missing is reported where an installed game keeps it.
std::string shipped_folder(std::string_view name, const std::string& program_folder,
                           const std::string& fallback_folder);

// Starts `path` as a new process with no arguments, in a session of its own
// so it outlives this one, and with no descriptor of this process open in it
// (no socket of a room survives into the new build). Empty on success, else
// the reason; `pid` (when given) receives the new process's id.
std::string start_program(const std::string& path, int* pid = nullptr);

}  // namespace engine
