#pragma once

#include "market/StockDirectory.h"

#include <QFrame>
#include <QVector>

class QLineEdit;
class QStandardItemModel;
class QTreeView;

namespace yanlan {

// The list under a code field of the securities that match what is typed: code, name and
// pinyin initials of the best ten, refreshed after each keystroke. Attach one to any line edit:
//   new StockLookupPopup(field);
// ↑/↓ choose a row, Enter or a click takes it: the field gets the code (six digits, or the
// prefixed code where the digits alone would lead to another security) and the Enter goes on
// to the field, so whatever Enter does there happens with that code. Six digits and Enter with
// no row chosen pass straight through, as if there were no list. Esc closes the list.
// The keyboard focus stays in the field all along.
class StockLookupPopup : public QFrame
{
    Q_OBJECT
public:
    explicit StockLookupPopup(QLineEdit *field,
                              const StockDirectory &directory = StockDirectory::bundled());

    QLineEdit *field() const { return m_field; }
    const QVector<const StockEntry *> &matches() const { return m_matches; }
    int currentRow() const;

signals:
    // A row was taken; the field now holds `fieldCode` (what Enter then acts on).
    void taken(const QString &prefixedCode, const QString &fieldCode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMatches(const QString &text);
    void choose(int row);
    void take(int row);
    // Tells assistive technology of the chosen row ("600000 浦发银行 PFYH").
    void speakRow(const QString &before = QString());
    void place();
    void open();
    void close();
    bool handleKey(QKeyEvent *key); // true when the key is used up

    QLineEdit *m_field;
    const StockDirectory &m_directory;
    QTreeView *m_view;
    QStandardItemModel *m_model;
    QVector<const StockEntry *> m_matches;
    bool m_chosen = false; // a row was chosen with ↑/↓ since the last keystroke
    QString m_spoken;      // what was last told of the list
};

} // namespace yanlan
