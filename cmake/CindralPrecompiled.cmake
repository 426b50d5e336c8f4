# Precompiled headers of the libraries: the Qt and standard headers that most
# sources include, parsed once instead of once per source. Only headers of
# the Qt modules a library uses itself (nothing of Qt Widgets below ui/), and
# no header of the project, so that a change to one of those rebuilds only
# the sources that include it. The test programs share the precompiled
# header of tests/support.
#
# Three libraries make one each; the libraries, tools and benchmarks above
# them reuse it. GCC takes a precompiled header only where the compile flags
# and the definitions it was made with hold: whatever reuses one is built
# with the same flags and adds only definitions the header never reads (a
# mismatch shows as a -Winvalid-pch warning and a slower build, never as a
# wrong one).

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

# cindral_reuse_precompiled(<donor> <targets...>)
function(cindral_reuse_precompiled donor)
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
endfunction()

# The donor of a benchmark that links `libs`: the highest of the three
# libraries below what it links, or none.
function(cindral_bench_precompiled target)
  set(donor)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^cindral_(ui|transfer|browser|measures|reports|liveui|registrations)$")
      set(donor cindral_ui)
      break()
    elseif(lib MATCHES "^cindral_(core|evaluation|live|livestore)$")
      set(donor cindral_core)
    elseif(NOT donor AND lib MATCHES "^cindral_(analyser|sim)$")
      set(donor cindral_analyser)
    endif()
  endforeach()
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()
