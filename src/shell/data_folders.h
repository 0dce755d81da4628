#pragma once
// The move of the writable folders that earlier versions kept beside the program (Data/,
// SysCfg/, History/) into the user's data folder. Done once per program folder; nothing is lost
// on the way: a folder is removed from the program's folder only after all of them have
// arrived, and a move that fails is undone.

#include <QString>

namespace pelmora::shell {

struct OldFoldersMove {
    enum class Outcome {
        // No folder to move (or they were moved from this program folder before).
        Nothing,
        // Moved; `message` says where the data is now.
        Moved,
        // They could not be moved and stay where they were, as they were: this run keeps using
        // them (the data folder is the program's folder); `message` says why.
        KeptInPlace,
    };
    Outcome outcome = Outcome::Nothing;
    // Chinese text for the user; empty for Nothing.
    QString message;
};

// Moves the folders Data, SysCfg and History found in `appPath` into `dataFolder`, each only
// when it holds a file of this program (FinanceData.FDB, .dat or .Bak; SysParam.ini or a grid
// layout "…Cfg.Ini"; a year-end copy "….HBK"), so that folders of other programs stay. A
// folder of the same name that already holds files there is left alone and the old one arrives
// as "Data.old" (or "Data.old2" and so on) beside it. The ini value AutoBackPath of the section
// "Public" follows the Data folder when it pointed into it. `dataFolder` is created when
// missing. Nothing happens when both are the same folder.
OldFoldersMove MoveOldDataFolders(const QString& appPath, const QString& dataFolder);

}  // namespace pelmora::shell
