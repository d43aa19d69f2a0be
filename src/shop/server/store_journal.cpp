#include "src/shop/server/store_journal.hpp"

#include <unistd.h>

#include <filesystem>

#include "engine/io/atomic_file.hpp"

namespace tarku {

namespace {

// Far beyond what a journal reaches before it is folded into the data file.
constexpr size_t MAX_JOURNAL_BYTES = size_t{1} << 31;

}  // namespace

StoreJournal::StoreJournal(std::string path) : _path(std::move(path)) {}

std::vector<std::string> StoreJournal::read_records(std::string& error) {
    std::vector<std::string> records;
    error.clear();
    _bytes = 0;
    if (_path.empty()) return records;
    std::error_code status_error;
    if (std::filesystem::status(_path, status_error).type() == std::filesystem::file_type::not_found)
        return records;
    std::string text;
    error = engine::read_file(_path, MAX_JOURNAL_BYTES, text);
    if (!error.empty()) return records;
    size_t complete = text.rfind('\n');
    complete = complete == std::string::npos ? 0 : complete + 1;
    if (complete < text.size() && ::truncate(_path.c_str(), static_cast<off_t>(complete)) != 0) {
        // Appending after a torn line would glue the next record to it.
        _broken = true;
    }
    _bytes = complete;
    size_t start = 0;
    while (start < complete) {
        size_t end = text.find('\n', start);
        if (end > start) records.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return records;
}

std::string StoreJournal::append(std::string_view record) {
    std::string line(record);
    line += '\n';
    bool cut_back_failed = false;
    std::string error = engine::append_file_synced(_path, line, &cut_back_failed);
    if (error.empty()) {
        _bytes += line.size();
    } else if (cut_back_failed) {
        _broken = true;
    }
    return error;
}

std::string StoreJournal::remove() {
    if (_path.empty()) return "";
    std::string error = engine::remove_file_synced(_path);
    if (!error.empty()) return error;
    _bytes = 0;
    _broken = false;
    return "";
}

}  // namespace tarku
