#include "platform/ComboItems.h"

#include <QByteArray>
#include <QComboBox>

#include "platform/Cp932Codec.h"

namespace tavorin::platform {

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

namespace {

// Each item read from a history keeps its bytes beside the shown text, which
// cannot hold every byte sequence: what the user did not change is written
// back exactly as it was read.
void KeepItemBytes(QComboBox* box, const base::StringList& items)
{
    for (int i = 0; i < box->count(); ++i) {
        const std::string& bytes = items[static_cast<std::size_t>(i)];
        box->setItemData(i, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                         Qt::UserRole);
    }
}

// The kept bytes while the item still shows them; an item typed or changed
// in the window is converted from its text.
std::string ItemBytesToSave(const QComboBox* box, int i)
{
    const std::string bytes = ItemBytes(box, i);
    const QString text = box->itemText(i);
    return FromCp932(bytes) == text ? bytes : ToCp932(text);
}

}  // namespace

void ReplaceItems(QComboBox* box, const base::StringList& items)
{
    const QString text = box->currentText();
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& item : items) list.push_back(FromCp932(item));
    box->clear();
    box->addItems(list);
    KeepItemBytes(box, items);
    box->setEditText(text);
}

base::StringList ItemsOf(const QComboBox* box)
{
    base::StringList items;
    items.reserve(static_cast<std::size_t>(box->count()));
    for (int i = 0; i < box->count(); ++i) items.push_back(ItemBytesToSave(box, i));
    return items;
}

}  // namespace tavorin::platform
