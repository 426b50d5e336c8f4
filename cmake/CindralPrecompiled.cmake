# Precompiled headers of the libraries: the Qt and standard headers that most
# sources of a library include, parsed once per library instead of once per
# source. A library precompiles only headers of the Qt modules it uses
# itself (nothing of Qt Widgets below ui/), and no header of the project, so
# that a change to one of those rebuilds only the sources that include it.
# The test programs share the precompiled header of tests/support.

set(CINDRAL_PCH_QTCORE
  <QByteArray> <QDateTime> <QHash> <QList> <QMap> <QObject> <QPointer> <QString>
  <QStringList> <QVariant> <QVector>
  <algorithm> <functional> <memory> <optional> <vector>)
set(CINDRAL_PCH_QTSQL <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord>)
set(CINDRAL_PCH_QTWIDGETS
  <QColor> <QApplication> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QPushButton>
  <QTimer> <QVBoxLayout> <QWidget>)

# cindral_precompile(<target> <header sets...>)
function(cindral_precompile target)
  set(headers)
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${CINDRAL_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
