#pragma once
// A temporary folder that may hold a data folder or a database: the locks
// this process took inside it are released before it is removed, so no lock
// file is left to a folder that is gone (which Qt reports at exit, once per
// lock).
#include <QTemporaryDir>

#include "core/storage/DataFolder.h"

namespace testing_support {

class ScratchFolder : public QTemporaryDir
{
public:
    ScratchFolder() = default;
    ~ScratchFolder() { data_folder::releaseWithin(path()); }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
};

} // namespace testing_support
