#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarku {

// A file of changes next to the shop's data file. Rewriting a data file of
// 100,000 accounts for every change costs a tenth of a second or more; a group
// of changes appended here and synced costs a few milliseconds. Each record
// is one line of JSON holding the changed entries as they are after the
// group, so reading the records back in order over the data file gives the
// store as it was acknowledged.
//
// A line may also be a fold mark, {"folded": "<SHA-256 of a data file>"}:
// a data file with exactly that digest already holds every record above the
// mark, so those records are not read over it again (see ShopStore).
class StoreJournal {
public:
    struct Line {
        enum class Kind { RECORD, FOLD_MARK, DAMAGED };
        Kind kind = Kind::RECORD;
        std::string text;   // the record, or the digest of a fold mark
        size_t number = 0;  // line number in the file, from 1
    };
    struct Contents {
        std::vector<Line> lines;
        // A last line without its newline: a record a crash cut short, never
        // acknowledged; the file's good part ends here.
        bool torn_tail = false;
        size_t good_bytes = 0;
    };

    // An empty path: no journal.
    explicit StoreJournal(std::string path);

    const std::string& path() const { return _path; }
    // Bytes in the file as far as this journal knows.
    size_t bytes() const { return _bytes; }
    bool exists() const;
    // An append failed and could not be cut back: the file may end with a
    // record whose changes were undone.
    bool broken() const { return _broken; }

    // Reads every line without changing the file. A missing file holds
    // nothing. Empty error on success.
    std::string read(Contents& contents) const;
    // Cuts a torn last line off, as read() found it, and takes the file's
    // size as this journal's own.
    void adopt(const Contents& contents);
    // Appends one line and syncs it. Empty on success, else the reason; the
    // file is then as before unless broken().
    std::string append(std::string_view line);
    // False when the file this journal appended to has gone, or something
    // else now stands at its path: what it held is lost from the disk.
    bool in_place() const;
    // Moves every line of this journal to the end of `sealed` (renaming the
    // file when `sealed` has none), so the next append starts a new file.
    std::string seal_into(StoreJournal& sealed);
    // The data file holds everything: the file goes away.
    std::string remove();

    static std::string fold_mark(std::string_view digest);

private:
    void _note_file();

    std::string _path;
    size_t _bytes = 0;
    bool _broken = false;
    // The file appended to (device and inode), known once written.
    dev_t _device = 0;
    ino_t _inode = 0;
    bool _known = false;
};

}  // namespace tarku
