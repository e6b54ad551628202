#!/usr/bin/env bash
# Fails when a file of a core folder includes a widget header. Core folders are
# every folder of src/ except src/ui and src/app; their files are built into
# movaro_core, which movaro-transfer links without any window library.
#   tools/check-layers.sh [SRC_DIR [QT_WIDGETS_INCLUDE_DIR]]
# The widget headers are the ones the Qt Widgets module installs (its folder is
# given by the build); without it a list of the common ones is used.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src=${1:-$root/src}
widgets_dir=${2:-}

names=()
if [[ -n $widgets_dir && -d $widgets_dir ]]; then
  for f in "$widgets_dir"/*; do
    names+=("$(basename "$f")")
  done
else
  names=(QWidget QDialog QMessageBox QApplication QMainWindow QLabel QPushButton QToolButton QComboBox
         QLineEdit QListWidget QTableView QFileDialog QProgressBar QSpinBox QCheckBox QLayout QBoxLayout)
fi
# <QtWidgets>, <QtWidgets/...>, <QWidget>, <qwidget.h>: any spelling of a widget header.
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](QtWidgets([/>"])'
for n in "${names[@]}"; do
  n=${n%.h}
  pattern+="|${n//./\\.}[>\"]|${n//./\\.}\\.h[>\"]"
done
pattern+=')'

bad=$(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) \
        -not -path "$src/ui/*" -not -path "$src/app/*" -print0 |
      xargs -0 grep -nE "$pattern" || true)
if [[ -n $bad ]]; then
  echo "A core file includes a widget header (widgets belong in src/ui or src/app):" >&2
  echo "$bad" >&2
  exit 1
fi
echo "core folders include no widget header"
