#pragma once
// TGrdFilterStruct: for every line of the filter builder's condition list, the
// state of the condition editor the line was composed in, so that selecting the
// line brings the editor back. The grid owns one store; it lives in memory only.
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace movaro {

// One condition row: the state of the editor control each field is named after.
// Pressed and checked states are "-1" (true) or "0" (false); a drop-down list
// holds the text of its selected item. Every text is at most 255 characters.
struct TGrdFilterStructRow {
    QString btnStlpecHodnota;
    QString btnStlpecTwo;
    QString edtPrvaZatvorka;
    QString chkOperNOT;
    QString edtDruhaZatvorka;
    QString cmbStlpec1;
    QString cmbOperator;
    QString cmbStlpec2;
    QString edtStlpec2;
    QString edtPoslednaZatvorka;
    QString rbOperAND;
    QString rbOperOR;
    QString rbBezOper;

    bool operator==(const TGrdFilterStructRow&) const = default;
};

// The editor controls, in the dialog's order. A control counts for the field of
// its kind whose name equals its objectName exactly: QLineEdit (edit box), a
// checkable QPushButton or QToolButton (toggle button), QCheckBox, QComboBox
// (drop-down list) and QRadioButton. Any other control is ignored.
using TControls = QList<QWidget*>;

class TGrdFilterStruct {
public:
    static constexpr int kMaxText = 255;

    TGrdFilterStruct() = default;
    virtual ~TGrdFilterStruct() = default;
    TGrdFilterStruct(const TGrdFilterStruct&) = delete;
    TGrdFilterStruct& operator=(const TGrdFilterStruct&) = delete;

    // Appends a row filled from the controls.
    void NewRowFromControls(const TControls& Controls);
    // -1 appends a new row (fields without a control stay empty); otherwise row
    // `aIndexRow` is overwritten in place (fields without a control keep their text).
    void EditRowFromControls(int aIndexRow, const TControls& Controls);
    // Sets the controls from row `aIndexRow`; on an empty store nothing happens.
    // A drop-down list selects the item whose text matches without regard to
    // case, or none. Setting a toggle button's state does not click it.
    void LoadRowToControls(int aIndexRow, const TControls& Controls);
    void RemoveRow(int aIndexRow);
    // Appends a copy of a row (the filter builder edits a copy of the grid's rows).
    void AppendRow(const TGrdFilterStructRow& r);
    void Clear();

    int count() const { return int(List.size()); }
    // Row `i`; throws std::out_of_range like the operations above.
    const TGrdFilterStructRow& row(int i) const;

private:
    void checkIndex(int i) const;  // throws std::out_of_range; nothing changes

    std::vector<std::unique_ptr<TGrdFilterStructRow>> List;
};

} // namespace movaro
