// A counter model with a stream of changes.
import 'dart:async';

/// Counts up and down and tells its listeners.
class Counter {
  final _changes = StreamController<int>.broadcast();
  int _value = 0;

  Stream<int> get changes => _changes.stream;
  int get value => _value;

  void increment({int by = 1}) {
    _value += by;
    _changes.add(_value);
  }

  Future<void> close() async => _changes.close();
}

@pragma('vm:entry-point')
Future<void> main() async {
  final counter = Counter();
  final subscription = counter.changes.listen((v) => print('value: $v'));
  counter.increment();
  counter.increment(by: 2);
  const banner = '''
Counter demo
  done''';
  print(r'raw \n stays' + banner);
  await subscription.cancel();
  await counter.close();
  var ratio = counter.value / 3.0;
  print(ratio > 0.5 ? 'high' : null);
}
