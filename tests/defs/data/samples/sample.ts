// A typed event emitter with a generic map of event names to payloads.
type Listener<T> = (payload: T) => void;

interface Events {
  saved: { id: number; name: string };
  deleted: number;
}

export class Emitter<E extends Record<string, unknown>> {
  private listeners: { [K in keyof E]?: Listener<E[K]>[] } = {};

  on<K extends keyof E>(name: K, listener: Listener<E[K]>): () => void {
    (this.listeners[name] ??= []).push(listener);
    return () => this.off(name, listener);
  }

  off<K extends keyof E>(name: K, listener: Listener<E[K]>): void {
    this.listeners[name] = this.listeners[name]?.filter((l) => l !== listener);
  }

  emit<K extends keyof E>(name: K, payload: E[K]): boolean {
    const list = this.listeners[name] ?? [];
    list.forEach((l) => l(payload));
    return list.length > 0;
  }
}

const emitter = new Emitter<Events>();
const stop = emitter.on('saved', ({ id, name }) => console.log(`saved ${id}: ${name}`));
emitter.emit('saved', { id: 42, name: 'draft' });
stop();
const pattern = /\d+/g;
export default emitter as Emitter<Events>;
