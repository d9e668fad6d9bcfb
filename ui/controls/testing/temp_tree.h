// A temporary folder tree for the file helpers' tests, removed with everything in it at the end.
#pragma once

#include <string>

namespace qlcommon::testing {

class TempTree {
public:
    TempTree();  // an empty folder under $TMPDIR (or /tmp)
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // Parent folders of relative must exist.
    void file(const std::string& relative, const std::string& contents = "x") const;
    void folder(const std::string& relative, unsigned mode = 0755) const;
    void link(const std::string& relative, const std::string& target) const;
    void chmod(const std::string& relative, unsigned mode) const;

    // The fixture of the folder checks: "file.txt", "folder/", "x.app/" (a package), "A.SM" (a
    // file), "a.sm/" (a folder), "unreadable/" (0300), "unwritable/" (0500), and "link" to a
    // folder outside the tree (outside/ with "keep.txt" in it, a sibling of the tree's folder).
    void standardTree();
    const std::string& outside() const { return outside_; }

private:
    std::string root_;
    std::string outside_;
};

// Whether the process ignores file permissions (root), which makes the access checks moot.
bool runsAsRoot();

}  // namespace qlcommon::testing
