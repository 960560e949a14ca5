#pragma once

#include "FileLocations.h"

namespace yanlan {

class Ledger;
class Prompter;

// Opens the ledger of the run. A missing ledger in the user's default place is offered to
// be made (a fresh one, as yanlan-ledger create makes it); anything else that fails is
// told as "对不起,连接数据库失败!" and, on the next line, the file and why it cannot be opened, on
// screen and on stderr. False when the program cannot go on.
bool openLedgerForRun(Ledger &ledger, const FileLocations &files, Prompter &prompter);

// Tells the user, in one message, of every order in the ledger that the program cannot place
// (its number and what is wrong); such orders are left as they are. Nothing when there is none.
void reportUnplaceableOrders(Ledger &ledger, Prompter &prompter);

// The question asked before a fresh ledger is made at path.
QString createLedgerQuestion(const QString &path);

} // namespace yanlan
