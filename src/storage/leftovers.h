#pragma once
// What work killed half way leaves behind, and its removal at the next start.
//
// While it writes, work makes scratch files beside its result and removes them when it ends,
// however it ends; a process killed on the way leaves them. By kind, with "??????" for the six
// letters or digits of a unique name and every journal its SQLite file may have beside it:
// - a backup into archive A: A + ".copy" (its plain snapshot of the data file, built as
//   A + ".copy.part"), A + ".part" (the archive being written, which libzip builds as
//   A + ".part.??????") and A + ".part.check-??????" (the data file its check extracts);
// - a restore onto the data file D: D + ".restore-??????" (the restored file before it takes
//   D's name) and "Data/Temp/FinanceData-??????" (the extracted file); the copy it keeps of the
//   replaced file, "FinanceData" + date + ".Bak", is built as ".Bak.part";
// - the start-up copy: "FinanceData.Bak.part", and "qt_temp.??????" of Qt's file copy;
// - the year-end carry-over: "History/Quorvex" + date + ".HBK.pending.part" (earlier versions:
//   ".HBK.part"). Its complete ".HBK.pending" is settled by the carry-over itself
//   (shell/year_end.h), since only the data file tells whether the carry-over committed.
// A backup or restore notes its target in "Data/.unfinished" before it writes anything and
// removes the note when it has ended, so the next start finds its scratch files also in a folder
// outside the data folder. Only these names are ever removed, never a file the program did not
// make.

#include <QString>

namespace pelmora::storage {

// Removes what work killed in an earlier run left behind: every scratch file named as above in
// Data/, Data/Temp/ and History/ (also those of versions that kept no note, or of backups
// into Data/), and beside the target of a noted unfinished backup or restore its scratch files;
// then the note. Runs at the start of a run, before the data file is opened, while no other copy
// of the program uses the data folder (shell/single_instance.h). Nothing happens while the
// program's folders are not set.
void RemoveLeftovers();

namespace detail {

enum class Work { Backup, Restore };

// Notes that work of `kind` writes beside `target` (an absolute path) until it is destroyed.
// Nothing is noted while the program's folders are not set; a note that cannot be written does
// not stop the work.
class UnfinishedWork {
public:
    UnfinishedWork(Work kind, const QString& target);
    ~UnfinishedWork();
    UnfinishedWork(const UnfinishedWork&) = delete;
    UnfinishedWork& operator=(const UnfinishedWork&) = delete;

private:
    QString note_;
};

// Removes the scratch files of a backup into `archive`, also those a killed earlier backup into
// it left.
void removeBackupScratch(const QString& archive);

}  // namespace detail

}  // namespace pelmora::storage
