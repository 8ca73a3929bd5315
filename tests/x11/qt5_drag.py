# qt5_drag.py TITLE X Y FILE: a Qt 5 window that drags FILE (as a URL) when pressed, as a Qt file
# manager does; it says how the drag ended ("copied" or "none").
import sys

from PyQt5 import QtCore, QtGui, QtWidgets


class Source(QtWidgets.QWidget):
    def mousePressEvent(self, event):
        drag = QtGui.QDrag(self)
        data = QtCore.QMimeData()
        data.setUrls([QtCore.QUrl.fromLocalFile(sys.argv[4])])
        drag.setMimeData(data)
        ended = drag.exec_(QtCore.Qt.CopyAction)
        print("copied" if ended == QtCore.Qt.CopyAction else "none", flush=True)


app = QtWidgets.QApplication(sys.argv[:1])
window = Source()
window.setWindowTitle(sys.argv[1])
window.setGeometry(int(sys.argv[2]), int(sys.argv[3]), 200, 200)
window.show()
sys.exit(app.exec_())
