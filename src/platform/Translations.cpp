#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace tavorin::platform {

bool InstallQtTranslation()
{
    // Kept for the program's life, once even when asked again (tests).
    static QTranslator* installed = nullptr;
    if (installed != nullptr) return true;
    auto translator = std::make_unique<QTranslator>();
#ifdef _WIN32
    // Embedded: the program is one executable without Qt's folders beside it.
    const QString dir = QStringLiteral(":/i18n");
#else
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
    // The system's language when Qt has a translation for it, else Japanese.
    const QString name = QStringLiteral("qtbase");
    const QString prefix = QStringLiteral("_");
    if (!translator->load(QLocale::system(), name, prefix, dir) &&
        !translator->load(QLocale(QLocale::Japanese), name, prefix, dir))
        return false;
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    installed = translator.release();
    installed->setParent(QCoreApplication::instance());
    return true;
}

}  // namespace tavorin::platform
