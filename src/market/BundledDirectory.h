#pragma once

namespace yanlan {

// One security of the list the program ships, as the build writes it from the stock list,
// the list of indices and funds and a pinyin reading table (gen_stock_directory.py).
struct BundledDirectoryRow
{
    const char *code;     // "sh600000"
    const char *name;     // UTF-8, "浦发银行"
    char kind;            // 'S' stock, 'I' index, 'F' fund
    const char *initials; // one group a character: "PFY[HX]", the usual letter first
};

extern const BundledDirectoryRow bundledDirectoryRows[];
extern const int bundledDirectoryRowCount;

} // namespace yanlan
