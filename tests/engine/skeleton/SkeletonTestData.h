/*
 * Supplies the small skeleton that the animation, JSON and pose tests share, as a JSON document
 * and as loaded data. Both are built anew on each call, so a test may edit its copy without
 * affecting another. Many expected numbers in those tests come straight from this document, so a
 * change to a value, a name or the order of a list has to be carried over to them.
 */
#pragma once

#include "engine/skeleton/SkeletonJson.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace figura::engine::test {

// A small skeleton: a three-bone arm on a root, a body, a head that blinks, a weighted mesh, two skins.
inline nlohmann::json ArmSkeletonJson() {
    // The bone hand stands before its parent lower, so loading has to sort. The weights of each
    // mesh vertex sum to 1, as the loader demands: the second has 0.5 on lower and 0.5 on hand.
    // Only the pair pose-a to pose-b has its own mix; other changes use 0.2.
    return nlohmann::json::parse(R"({
  "version": 1,
  "atlas": "Skeletons/arm",
  "defaultMix": 0.2,
  "bones": [
    {"name": "hand", "parent": "lower", "x": 5},
    {"name": "root"},
    {"name": "upper", "parent": "root", "x": 10, "rotation": 90, "length": 20},
    {"name": "lower", "parent": "upper", "x": 20, "rotation": -90, "scaleX": 2, "length": 5}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "head", "bone": "upper", "attachment": "head", "color": "#ffffffff"},
    {"name": "arm", "bone": "lower", "attachment": "arm"}
  ],
  "skins": {
    "default": {
      "body": {"body": {"type": "region", "width": 10, "height": 20}},
      "head": {"head": {"width": 8, "height": 8}, "head-closed": {"width": 8, "height": 4}},
      "arm": {"arm": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                      "weights": [[["lower", 0, 0, 1]], [["lower", 1, 0, 0.5], ["hand", 1, 0, 0.5]], [["hand", 0, 2, 1]]]}}
    },
    "skin-red": {
      "body": {"body": {"width": 12, "height": 20, "color": [1, 0, 0, 1]}}
    }
  },
  "events": {"step": {"int": 1}},
  "animations": {
    "idle": {"bones": {"upper": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}}},
    "pose-a": {"duration": 1, "bones": {"root": {"translate": [{"time": 0, "x": 0, "y": 0}]},
                                        "lower": {"rotate": [{"time": 0, "value": 0}]}}},
    "pose-b": {"duration": 1, "bones": {"root": {"translate": [{"time": 0, "x": 100, "y": 0}]},
                                        "lower": {"rotate": [{"time": 0, "value": 60}]}}},
    "blink": {"duration": 1, "slots": {"head": {"attachment": [{"time": 0.5, "name": "head-closed"}],
                                                "color": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0], "curve": "stepped"}]}}},
    "walk": {"duration": 1, "events": [{"time": 0.25, "name": "step"}, {"time": 0.75, "name": "step", "int": 2}],
             "bones": {"upper": {"rotate": [{"time": 0, "value": 0, "curve": [0.25, 0.1, 0.25, 1]}, {"time": 1, "value": 10}]}}},
    "shrug": {"bones": {"upper": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 0.5, "x": 2, "y": 1}]}},
              "drawOrder": [{"time": 0.25, "order": ["arm", "head", "body"]}]}
  },
  "mixes": [{"from": "pose-a", "to": "pose-b", "duration": 0.5}]
})");
}

// If parsing fails the result is null and the error text is dropped, so a mistake in the sample
// shows up more clearly in the test that prints the error of Parse.
inline std::shared_ptr<const SkeletonData> ArmSkeleton() {
    auto r = SkeletonJson::Parse(ArmSkeletonJson(), "Skeletons/arm");
    return r.data;
}

} // namespace figura::engine::test
