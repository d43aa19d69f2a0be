#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Replaces the file at `path` with `bytes` so that a crash or a full disk
// never leaves a half-written file: the bytes go to a new temporary file in
// the same folder, are synced, and the temporary is renamed over the target.
// On any failure the old file stays exactly as it was, the temporary is
// removed, and a ready-to-show message comes back; empty means written.
// An existing target keeps its permission bits.
std::string write_file_atomic(const std::string& path, std::string_view bytes);

// write_file_atomic in its steps, for a caller that must do something of its
// own between the synced temporary and the rename.
struct StagedFile {
    std::string path;       // the target
    std::string temp_path;  // the synced temporary beside it; empty once put or discarded
};
// The bytes in a new, synced temporary file beside `path`; on failure no
// temporary is left and the message comes back (empty: staged).
std::string stage_file(const std::string& path, std::string_view bytes, StagedFile& staged);
// Renames the staged temporary over its target (removing it on failure).
// Empty once the new contents are in place; the folder is not synced yet.
std::string put_staged_file(StagedFile& staged);
// Removes a staged temporary that will not be put.
void discard_staged_file(StagedFile& staged);
// Syncs the folder that holds `path`, so renames and removals in it survive
// a power cut. Empty on success (also where the file system cannot sync a folder).
std::string sync_folder_of(const std::string& path);
// Removes the temporaries that write_file_atomic leaves beside `path` when
// the process dies mid-write (their own name pattern only; nothing else in
// the folder is touched). Only for a single writer of `path` at start-up.
void remove_stale_temps(const std::string& path);

// Appends `bytes` to the file at `path` and syncs them before returning, for
// a journal whose every record must survive a crash once written. A missing
// file is created and its folder entry synced. On any failure the file is
// cut back to its old length and a ready-to-show message comes back; empty
// means the bytes are on disk. `*cut_back_failed` (when given) tells that the
// cut-back failed too, so the file may end with some of the bytes.
std::string append_file_synced(const std::string& path, std::string_view bytes,
                               bool* cut_back_failed = nullptr);

// Removes the file at `path` and syncs its folder, so the removal survives a
// crash. A missing file is no error. Empty on success, else the reason.
std::string remove_file_synced(const std::string& path);

// Reads a whole regular file into `out` (left untouched on failure). A file
// larger than `max_bytes` is refused, so a damaged or hostile file cannot
// exhaust memory. Returns an empty string on success.
std::string read_file(const std::string& path, size_t max_bytes, std::string& out);

}  // namespace engine
