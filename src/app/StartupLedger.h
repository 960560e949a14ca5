#pragma once

#include "FileLocations.h"

namespace yanlan {

class Ledger;
class Prompter;

// Opens the ledger of the run. A missing ledger in the user's default place is offered to
// be made (a fresh one, as yanlan-ledger create makes it); anything else that fails is
// told as "对不起,连接数据库失败!". False when the program cannot go on.
bool openLedgerForRun(Ledger &ledger, const FileLocations &files, Prompter &prompter);

// The question asked before a fresh ledger is made at path.
QString createLedgerQuestion(const QString &path);

} // namespace yanlan
