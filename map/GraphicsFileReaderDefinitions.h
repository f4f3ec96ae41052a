#pragma once
// Graphics entities: the in-memory form of a background drawing once a graphics-file reader has
// read it. Small value objects, copied whole with their status flags.
#include <cstdint>
#include <string>
#include <vector>

namespace App {

class GR_Base {
public:
    GR_Base() = default;
    GR_Base(const GR_Base&) = default;
    GR_Base& operator=(const GR_Base&) = default;
    virtual ~GR_Base() = default;

    // Clears this entity's flag and those of the entities it is made of.
    void ResetStatus() {
        status = false;
        ClearStatus();
    }
    virtual void ClearStatus() {}

    bool status = false;
};

class GR_Point : public GR_Base {
public:
    GR_Point() = default;
    GR_Point(double x_, double y_) : x(x_), y(y_) {}
    double x = 0.0;
    double y = 0.0;
    double m = 0.0;
    bool hasM = false;
};

class GR_Line : public GR_Base {
public:
    void ClearStatus() override {
        for (auto& p : points) p.ResetStatus();
    }
    bool HasPoints() const { return !points.empty(); }
    GR_Point FirstPoint() const { return points.empty() ? GR_Point() : points.front(); }
    GR_Point LastPoint() const { return points.empty() ? GR_Point() : points.back(); }
    std::vector<GR_Point> points;
};

class GR_PolyLine : public GR_Base {
public:
    void ClearStatus() override {
        for (auto& l : lines) l.ResetStatus();
    }
    std::vector<GR_Line> lines;
};

// One ring, exactly as read (a closing vertex that repeats the first stays).
class GR_Polygon : public GR_Base {
public:
    void ClearStatus() override {
        for (auto& p : points) p.ResetStatus();
    }
    std::vector<GR_Point> points;
};

class GR_Circle : public GR_Base {
public:
    GR_Point centre;
    double radius = 1.0;
};

// Angles are bearings in radians, as the DXF reader delivers them.
class GR_Arc : public GR_Base {
public:
    GR_Point centre;
    double radius = 1.0;
    double startAngle = 1.0;
    double endAngle = 1.0;
};

class GR_Text : public GR_Base {
public:
    GR_Point alignPoint1;
    GR_Point alignPoint2;
    double rotation = 0.0;  // degrees
    double height = 1.0;
    std::int32_t hJustify = 1;  // 0 left, 1 centre, 2 right
    std::int32_t vJustify = 2;  // 0 baseline, 1 bottom, 2 middle, 3 top
    std::string text;
};

}  // namespace App
