#pragma once
// The marker model of the map screen: a point annotation with what its view needs.
// annType says what the marker stands for (the values below; the map screen's marker views
// pick their picture by it); tag is a stop's row, a bus's stop index or a place's number
// (from 1); object carries "start" / "end" on a line's first and last stop, a bus's status;
// selected marks the stop the user waits at; telphone is a place's telephone text, numbers
// separated by ";". Plain value shared between the screen and the map view.
#include "platform/ui/MKAnnotation.h"

#include <QString>
#include <QVariant>

class CustomAnnotation : public MKPointAnnotation {
public:
    enum AnnType : qint64 {
        kNone = 0,
        kStation = 1,        // a stop of a line, or a stop ridden past on a plan
        kStartPoint = 2,     // a plan's start point
        kEndPoint = 3,       // a plan's end point
        kBus = 4,
        kPlace = 5,          // a place found around a point (tag: its number)
        kLongPress = 6,      // the marker a long press drops
        kBoarding = 7,       // where a plan boards its first line
        kAlighting = 8,      // where a plan leaves its last line
        kChange = 9,         // a plan's change stop
        kSinglePlace = 10,   // the place a place map shows
    };

    qint64 annType = kNone;
    qint64 tag = 0;
    QVariant object;
    bool selected = false;
    QString telphone;
};
