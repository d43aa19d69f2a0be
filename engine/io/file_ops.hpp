#pragma once

#include <string>

namespace engine {

// The two file operations of an executable swap, behind one small interface
// so a test can make one of them fail at a chosen moment; everything else
// uses real() directly.
class FileOps {
public:
    virtual ~FileOps() = default;

    // Deletes a file (never a folder); true when it is gone afterwards.
    virtual bool remove(const std::string& path);
    // Gives `from` the name `to`; true when it did.
    virtual bool rename(const std::string& from, const std::string& to);
    // Whether anything (file, folder, link) has that name.
    static bool exists(const std::string& path);

    static FileOps& real();
};

}  // namespace engine
