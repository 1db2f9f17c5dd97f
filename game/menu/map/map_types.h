#pragma once
// What the map's pieces share: the states a cluster and a pack icon are drawn in, and the types
// they point at.

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Label;
class Node;
class RectTransform;
} // namespace engine

namespace vantor::data {
struct Cluster;
struct Pack;
} // namespace vantor::data

namespace vantor::menu {

enum class ClusterState { Locked, PendingOpen, Open, NormalComplete, BossComplete };
enum class PackIconState { Open, Locked, ClusterPendingOpen, PackPendingOpen, Complete };

} // namespace vantor::menu
