# qt5_window.py TITLE X Y WIDTH HEIGHT: a Qt 5 window, as any Qt application shows one; it loads
# its own arrow from the cursor theme.
import sys

from PyQt5 import QtWidgets

app = QtWidgets.QApplication(sys.argv[:1])
window = QtWidgets.QWidget()
window.setWindowTitle(sys.argv[1])
window.setGeometry(*(int(value) for value in sys.argv[2:6]))
window.show()
sys.exit(app.exec_())
