# qt5_drag.py TITLE X Y FILE: a Qt 5 window that drags FILE (as a URL) when pressed, as a Qt file
# manager does. It says on its output what the drag does, a line each: "begun"; "accepted" or
# "refused" as the window under it takes the drag or not; at the end "copied" or "none".
import sys

from PyQt5 import QtCore, QtGui, QtWidgets


def say(word):
    print(word, flush=True)


class Source(QtWidgets.QWidget):
    def mousePressEvent(self, event):
        drag = QtGui.QDrag(self)
        data = QtCore.QMimeData()
        data.setUrls([QtCore.QUrl.fromLocalFile(sys.argv[4])])
        drag.setMimeData(data)
        drag.actionChanged.connect(lambda action: say(
            "accepted" if action == QtCore.Qt.CopyAction else "refused"))
        say("begun")
        ended = drag.exec_(QtCore.Qt.CopyAction)
        say("copied" if ended == QtCore.Qt.CopyAction else "none")


app = QtWidgets.QApplication(sys.argv[:1])
window = Source()
window.setWindowTitle(sys.argv[1])
window.setGeometry(int(sys.argv[2]), int(sys.argv[3]), 200, 200)
window.show()
sys.exit(app.exec_())
