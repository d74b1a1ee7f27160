// A tiny shape hierarchy with a protocol, an enum and a multi-line string.
import Foundation

protocol Shape {
    var area: Double { get }
}

struct Circle: Shape {
    let radius: Double
    var area: Double { Double.pi * radius * radius }
}

enum Unit: String {
    case metric = "m"
    case imperial = "ft"
}

final class Report {
    private var shapes: [Shape] = []

    func add(_ shape: Shape) {
        shapes.append(shape)
    }

    func render(in unit: Unit = .metric) -> String {
        let total = shapes.reduce(0) { $0 + $1.area }
        return """
        shapes: \(shapes.count)
        total area: \(total) \(unit.rawValue)
        """
    }
}

#if DEBUG
let report = Report()
report.add(Circle(radius: 2.5))
print(report.render())
#endif
