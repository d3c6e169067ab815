#include "view/ComboItems.h"

#include <QByteArray>
#include <QComboBox>

#include "platform/Cp932Codec.h"

namespace p = tavorin::platform;

std::string ItemBytes(const QComboBox* box, int i)
{
    const QVariant bytes = box->itemData(i, Qt::UserRole);
    if (bytes.typeId() == QMetaType::QByteArray) return bytes.toByteArray().toStdString();
    return p::ToCp932(box->itemText(i));
}

void AddUniqueItem(QComboBox* box, const std::string& cp932, bool atTop)
{
    for (int i = 0; i < box->count(); ++i) {
        if (ItemBytes(box, i) == cp932) return;
    }
    const bool wasEmpty = box->count() == 0;
    const QString editText = box->currentText();
    const QVariant bytes(QByteArray(cp932.data(), static_cast<qsizetype>(cp932.size())));
    if (atTop) {
        box->insertItem(0, p::FromCp932(cp932), bytes);
    } else {
        box->addItem(p::FromCp932(cp932), bytes);
    }
    // Qt makes the first item of an empty box current, which would put it
    // into the edit text; the box must look as before.
    if (wasEmpty) {
        box->setCurrentIndex(-1);
        if (box->isEditable()) box->setEditText(editText);
    }
}
