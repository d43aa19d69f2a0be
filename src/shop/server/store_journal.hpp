#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarku {

// The file of changes next to the shop's data file. Rewriting a data file of
// 100,000 accounts for every change costs a tenth of a second or more; a group
// of changes appended here and synced costs a few milliseconds. Each record
// is one line of JSON holding the changed entries as they are after the
// group, so reading the records back in order over the data file gives the
// store as it was acknowledged, and reading them twice gives the same. Once
// the data file has been written whole, the journal is removed.
class StoreJournal {
public:
    // An empty path: no journal.
    explicit StoreJournal(std::string path);

    const std::string& path() const { return _path; }
    // Bytes in the file as far as this journal knows.
    size_t bytes() const { return _bytes; }
    // An append failed and could not be cut back: the file may end with a
    // record whose changes were undone, so only a whole data file write may
    // follow (which removes the journal).
    bool broken() const { return _broken; }

    // The complete records, oldest first; none when there is no file. A
    // last line without its newline is a record a crash cut short: never
    // acknowledged, it is cut off the file. Empty error on success.
    std::vector<std::string> read_records(std::string& error);
    // Appends one record (a line without newlines) and syncs it. Empty on
    // success, else the reason; the file is then as before unless broken().
    std::string append(std::string_view record);
    // The data file now holds everything: the journal goes away.
    std::string remove();

private:
    std::string _path;
    size_t _bytes = 0;
    bool _broken = false;
};

}  // namespace tarku
