# qt5_drag_source.py X Y FILE: a Qt 5 window at X Y that, pressed, drags FILE as any Qt
# application drags a file (text/uri-list over XDND); it prints "accepted" when a target first
# answers that it takes the drop, and "dropped" or "refused" when the drag ends, and then ends
# itself.
import sys

from PyQt5 import QtCore, QtGui, QtWidgets


class Source(QtWidgets.QWidget):
    def mousePressEvent(self, event):
        data = QtCore.QMimeData()
        data.setUrls([QtCore.QUrl.fromLocalFile(sys.argv[3])])
        drag = QtGui.QDrag(self)
        drag.setMimeData(data)
        drag.actionChanged.connect(self.answered)
        action = drag.exec_(QtCore.Qt.CopyAction)
        print("dropped" if action == QtCore.Qt.CopyAction else "refused", flush=True)
        QtWidgets.QApplication.quit()

    def answered(self, action):
        if action == QtCore.Qt.CopyAction and not getattr(self, "accepted", False):
            self.accepted = True
            print("accepted", flush=True)


app = QtWidgets.QApplication(sys.argv[:1])
source = Source()
source.setWindowTitle("qt5 drag source")
source.setGeometry(int(sys.argv[1]), int(sys.argv[2]), 80, 80)
source.show()
print("shown", flush=True)
sys.exit(app.exec_())
