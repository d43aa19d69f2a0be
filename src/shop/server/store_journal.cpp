/*
 * Keeps a line-per-record journal in step with what its object believes about the file on disk. At
 * start read() splits the file into classified lines and adopt() takes that result over; only then
 * do _bytes and the noted device and inode describe the file. From there append() grows it,
 * in_place() compares the disk with the noted state, and seal_into() or remove() empties this
 * journal so that the next append starts afresh. _broken means the file may end inside a line, so
 * whatever is written next must begin with a newline. Functions that return a string give an empty
 * one on success.
 */
#include "src/shop/server/store_journal.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "engine/io/atomic_file.hpp"
#include "engine/io/io_error.hpp"
#include "engine/io/json_util.hpp"

namespace tarku {

namespace {

// Far beyond what a journal reaches before it is folded into the data file.
constexpr size_t MAX_JOURNAL_BYTES = size_t{1} << 31;
constexpr int MAX_RECORD_DEPTH = 32;
constexpr std::string_view FOLD_KEY = "folded";

// A line starts out as DAMAGED with its raw text and is upgraded only once its shape is proven. An
// object without the fold key is a RECORD. One whose single member is that key with a string value
// is a FOLD_MARK, and its text becomes the bare digest. {"folded": 5}, or a mark with a second
// member, stays DAMAGED.
StoreJournal::Line read_line(std::string_view text, size_t number) {
    StoreJournal::Line line{StoreJournal::Line::Kind::DAMAGED, std::string(text), number};
    engine::Json record;
    if (!engine::parse_json_limited(text, MAX_JOURNAL_BYTES, MAX_RECORD_DEPTH, record) || !record.is_object())
        return line;
    const engine::Json* digest = engine::find_member(record, FOLD_KEY);
    if (digest == nullptr) {
        line.kind = StoreJournal::Line::Kind::RECORD;
    } else if (digest->is_string() && record.size() == 1) {
        line.kind = StoreJournal::Line::Kind::FOLD_MARK;
        line.text = digest->get<std::string>();
    }
    return line;
}

}  // namespace

StoreJournal::StoreJournal(std::string path) : _path(std::move(path)) {}

// lstat looks at the path entry itself, so a symbolic link counts as existing even when its target
// is gone.
bool StoreJournal::exists() const {
    if (_path.empty()) return false;
    struct stat info {};
    return ::lstat(_path.c_str(), &info) == 0;
}

std::string StoreJournal::read(Contents& contents) const {
    contents = {};
    if (!exists()) return "";
    std::string text;
    std::string error = engine::read_file(_path, MAX_JOURNAL_BYTES, text);
    if (!error.empty()) return error;
    // Everything up to the last newline is whole. For "a\nbc" rfind gives 1, so complete is 2,
    // good_bytes is 2 and the two bytes "bc" are the torn tail. Without any newline, complete is 0
    // and the entire text is torn.
    size_t complete = text.rfind('\n');
    complete = complete == std::string::npos ? 0 : complete + 1;
    contents.torn_tail = complete < text.size();
    contents.good_bytes = complete;
    size_t start = 0;
    size_t number = 0;
    while (start < complete) {
        size_t end = text.find('\n', start);
        ++number;
        // Empty lines are skipped but still counted, so the numbers match the file. append() and
        // seal_into() may write such lines on purpose.
        if (end > start)
            contents.lines.push_back(read_line(std::string_view(text).substr(start, end - start), number));
        start = end + 1;
    }
    return "";
}

// Must get the Contents of the latest read() of this same file: good_bytes is used as the length
// to cut to, so a stale value would cut off later records.
void StoreJournal::adopt(const Contents& contents) {
    _bytes = contents.good_bytes;
    // Appending after a torn line would glue the next record to it.
    if (contents.torn_tail && ::truncate(_path.c_str(), static_cast<off_t>(contents.good_bytes)) != 0)
        _broken = true;
    // Comes after the cut, so the file noted is the one later appends extend.
    _note_file();
}

// Remembers which file stands at the path, by device and inode. If there is none, _known is false
// and in_place() has nothing to compare.
void StoreJournal::_note_file() {
    struct stat info {};
    _known = !_path.empty() && ::stat(_path.c_str(), &info) == 0;
    _device = _known ? info.st_dev : 0;
    _inode = _known ? info.st_ino : 0;
}

std::string StoreJournal::append(std::string_view line) {
    // After a failed cut-back the file may end inside a line: end it first.
    std::string text = _broken ? "\n" : "";
    text += line;
    text += '\n';
    bool cut_back_failed = false;
    std::string error = engine::append_file_synced(_path, text, &cut_back_failed);
    if (error.empty()) {
        // Counts the newlines too, since in_place() compares this sum with the file's exact size.
        _bytes += text.size();
        // Only the first append to a new file notes its identity. Noting it again each time would
        // accept a file swapped in meanwhile, which in_place() is there to notice.
        if (!_known) _note_file();
    } else if (cut_back_failed) {
        _broken = true;
    }
    return error;
}

bool StoreJournal::in_place() const {
    if (!_known) return true;  // nothing written yet that could be lost
    struct stat info {};
    if (::stat(_path.c_str(), &info) != 0) return false;
    // Device and inode reveal a replaced file; the size reveals one that was cut or extended in
    // place by something else.
    return info.st_dev == _device && info.st_ino == _inode && static_cast<size_t>(info.st_size) == _bytes;
}

std::string StoreJournal::seal_into(StoreJournal& sealed) {
    if (!exists()) {
        _bytes = 0;
        _known = false;
        return "";
    }
    if (!sealed.exists()) {
        if (::rename(_path.c_str(), sealed._path.c_str()) != 0)
            return engine::file_error("Não foi possível renomear", _path, errno);
        // The renamed file carries its size and its possibly unfinished end with it, so both move
        // to the sealed journal before this one is reset.
        sealed._bytes = _bytes;
        sealed._broken = _broken;
        sealed._note_file();
        _bytes = 0;
        _broken = false;
        _known = false;
        // Sealed all the same: the caller only holds back what would rely on it.
        return engine::sync_folder_of(_path);
    } else {
        std::string text;
        std::string error = engine::read_file(_path, MAX_JOURNAL_BYTES, text);
        if (!error.empty()) return error;
        // An empty file has nothing to move and is simply removed. When either file may lack its
        // final newline, the text is wrapped in newlines: "a\nb" becomes "\na\nb\n", and read()
        // skips the empty line.
        if (!text.empty()) {
            // The records go into the sealed file as they are, then leave this one;
            // a crash between the two only reads them twice, which gives the same.
            if (sealed._broken || (!text.empty() && text.back() != '\n')) text = "\n" + text + "\n";
            bool cut_back_failed = false;
            error = engine::append_file_synced(sealed._path, text, &cut_back_failed);
            if (cut_back_failed) sealed._broken = true;
            if (!error.empty()) return error;
            sealed._bytes += text.size();
        }
        // Removed only after the sealed copy is synced. If the removal fails, the records stand in
        // both files and this journal keeps its state.
        error = engine::remove_file_synced(_path);
        if (!error.empty()) return error;
    }
    _bytes = 0;
    _broken = false;
    _known = false;
    return "";
}

std::string StoreJournal::remove() {
    if (_path.empty()) return "";
    std::string error = engine::remove_file_synced(_path);
    if (!error.empty()) return error;
    _bytes = 0;
    _broken = false;
    _known = false;
    return "";
}

// Gives the mark without a newline, since append() adds it; read_line() recognises it by this
// single key.
std::string StoreJournal::fold_mark(std::string_view digest) {
    return engine::dump_json(engine::Json{{std::string(FOLD_KEY), std::string(digest)}});
}

}  // namespace tarku
